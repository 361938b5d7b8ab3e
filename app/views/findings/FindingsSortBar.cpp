/*
 * Holds the sort key and direction and offers a menu and a toggle to change them. Both ways of
 * changing follow the same path: update the state, bring the widgets in line through showState,
 * then tell the owner, who reads the new values back through the getters.
 */
#include "app/views/findings/FindingsSortBar.h"

#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/buttons/SymbolButton.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/findings/FindingsControls.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>

namespace corvanta {
namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A borderless menu label: caption text at medium weight, no fill, no border.
ButtonStyle borderlessMenuStyle() {
    // The look is worked out per state and appearance; hovering only changes the label colour, so
    // the button keeps its size under the pointer.
    return {"borderless", [](const ButtonState& state, Appearance appearance) {
                ButtonLook look;
                look.font = textFont(TextStyle::caption, QFont::Medium);
                const auto& colour = state.hovering ? SystemColors::primaryLabel() : SystemColors::secondaryLabel();
                look.labelColor = colour.resolved(appearance);
                look.horizontalPadding = 2;
                look.verticalPadding = 2;
                return look;
            }};
}

}  // namespace

FindingsSortBar::FindingsSortBar(std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    menuButton_ = new CVButton({qs(sortMenuTitle(key_)), "arrow.up.arrow.down", false}, borderlessMenuStyle());
    menuButton_->setObjectName(QStringLiteral("findings.sortMenu"));
    menuButton_->setToolTip(FindingsControlText::sortMenuHelp);
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("findings.sortMenu.items"));
    // An action group is exclusive by default, so checking one key unchecks the one before it.
    auto* choices = new QActionGroup(menu_);
    // Items are added in the order of allFindingSortKeys, and showState relies on that to match
    // items to keys by index.
    for (const FindingSortKey key : allFindingSortKeys) {
        QAction* item = menu_->addAction(qs(label(key)));
        item->setCheckable(true);
        item->setActionGroup(choices);
        // The triggered signal comes from a user's choice and not from setChecked, so showState
        // can tick items without calling choose again.
        connect(item, &QAction::triggered, this, [this, key] { choose(key); });
    }
    // The menu opens at the button's lower left corner, turned into screen coordinates as popup
    // expects.
    connect(menuButton_, &QAbstractButton::clicked, this,
            [this] { menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });
    row->addWidget(menuButton_);

    directionToggle_ = new SymbolButton(sortDirectionSymbol(direction_), textFont(TextStyle::caption, QFont::DemiBold),
                                        AppearanceColor{CV::accent(), CV::accent()});
    directionToggle_->setObjectName(QStringLiteral("findings.sortDirection"));
    connect(directionToggle_, &QAbstractButton::clicked, this, &FindingsSortBar::flipDirection);
    row->addWidget(directionToggle_);
    row->addStretch(1);
    // Has to wait until the button, the menu items and the toggle exist, since it touches all of
    // them.
    showState();
}

void FindingsSortBar::choose(FindingSortKey key) {
    key_ = key;
    // Set even when the key is unchanged, so picking the current key again undoes an earlier flip.
    direction_ = defaultDirection(key);
    showState();
    if (onChanged_) onChanged_();
}

void FindingsSortBar::flipDirection() {
    direction_ = flipped(direction_);
    // The widgets are updated before the callback runs, so the owner never sees a bar that
    // disagrees with its getters.
    showState();
    if (onChanged_) onChanged_();
}

void FindingsSortBar::showState() {
    menuButton_->setLabel({qs(sortMenuTitle(key_)), "arrow.up.arrow.down", false});
    const auto items = menu_->actions();
    for (std::size_t index = 0; index < allFindingSortKeys.size(); ++index)
        items[qsizetype(index)]->setChecked(allFindingSortKeys[index] == key_);
    directionToggle_->setSymbol(sortDirectionSymbol(direction_), AppearanceColor{CV::accent(), CV::accent()});
    directionToggle_->setToolTip(qs(sortDirectionHelp(direction_)));
    // The toggle shows just a symbol, so its help text also serves as its name for assistive
    // tools, and both change with the direction.
    directionToggle_->setAccessibleName(qs(sortDirectionHelp(direction_)));
}

}  // namespace corvanta
