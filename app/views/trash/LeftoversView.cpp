/*
 * Shows the Trash as one of five pages and passes the user's actions on to the model. Each change
 * signal of the bridge runs refresh(), which compares the model's scan state with the shown one,
 * picks the page and, for the manager page, goes on to rearrange() where needed, showManager() and
 * showSelection(). The sort and search handlers enter that chain at rearrange(), the selection
 * handlers at showSelection(). The selection is kept by row ID, so it holds while row numbers
 * shift. The widgets must exist before the first refresh(), so the constructor calls it last.
 */
#include "app/views/trash/LeftoversView.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/Materials.h"
#include "app/views/design/buttons/SymbolButton.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/trash/LeftoversListModel.h"
#include "app/views/trash/LeftoversListView.h"
#include "app/views/design/surfaces/HairlineDivider.h"
#include "app/views/design/surfaces/PaneStates.h"
#include "app/views/design/surfaces/ToolPaneHeader.h"
#include "app/views/trash/TrashSearchField.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace corvanta {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
QString qs(const char* text) { return QString::fromUtf8(text); }

// A text-only button: no fill, the label in the font and the colour the state asks for.
ButtonStyle plainTextStyle(QFont font, std::function<AppearanceColor(const ButtonState&)> colour) {
    // The font is fixed when the style is made, but the colour function runs again for each state
    // and appearance, so hover, enabled and light or dark changes need no new style.
    return {"plainText", [font = std::move(font), colour = std::move(colour)](const ButtonState& state,
                                                                              Appearance appearance) {
                ButtonLook look;
                look.font = font;
                look.labelColor = colour(state).resolved(appearance);
                look.horizontalPadding = 2;
                look.verticalPadding = 2;
                return look;
            }};
}

// The rows of a scan, kept alive by the scan they belong to.
std::shared_ptr<const std::vector<LeftoverRow>> rowsOf(const std::shared_ptr<const LeftoversScanState>& state) {
    // The aliasing constructor of shared_ptr makes this work without a copy: the pointer leads to
    // the rows while the reference count is that of the state. The state must not be null, since
    // it is dereferenced here.
    return {state, &state->result.rows};
}

const AppearanceColor& accentColour() {
    static const AppearanceColor accent{CV::accent(), CV::accent()};
    return accent;
}

// A bar on the regular material with a hairline along its top edge.
class ActionBar : public QWidget {
public:
    ActionBar() { setObjectName(QStringLiteral("trash.actionBar")); }

protected:
    void paintEvent(QPaintEvent*) override {
        const Appearance appearance = appearanceFor(palette());
        QPainter painter(this);
        painter.fillRect(rect(), materialColor(Material::regular, appearance));
        // Drawn after the material, which would otherwise cover it.
        painter.fillRect(QRect(0, 0, width(), 1), CV::hairline().resolved(appearance));
    }
};

}  // namespace

LeftoversView::LeftoversView(AppModel& model, ModelChangeBridge& bridge, SystemServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
    setObjectName(QStringLiteral("trash.view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolPaneHeader({.objectPrefix = QStringLiteral("trash"),
                                     .title = qs(LeftoversText::title),
                                     .subtitle = qs(LeftoversText::subtitle),
                                     .padding = 20}));
    column->addWidget(new HairlineDivider);

    content_ = new QStackedWidget;
    content_->setObjectName(QStringLiteral("trash.content"));
    progress_ = new PaneProgress(LeftoversText::progressLabel);
    progress_->setObjectName(QStringLiteral("trash.progress"));
    blank_ = new QWidget;
    blank_->setObjectName(QStringLiteral("trash.notScanned"));
    accessDenied_ = buildAccessDenied();
    empty_ = new PaneEmptyState(LeftoversText::emptyTitle, LeftoversText::emptySymbol, LeftoversText::emptyDescription);
    empty_->setObjectName(QStringLiteral("trash.empty"));
    manager_ = buildManager();
    for (QWidget* page : {progress_, blank_, accessDenied_, empty_, manager_}) content_->addWidget(page);
    column->addWidget(content_, 1);

    connect(&bridge, &ModelChangeBridge::changed, this, &LeftoversView::refresh);
    // The model may already hold a result, so the first refresh does not wait for a signal. No
    // scan starts here, because the view is not visible yet; showEvent() sees to that.
    refresh();
}

LeftoversView::~LeftoversView() = default;

QWidget* LeftoversView::buildAccessDenied() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("trash.accessDenied"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);
    column->addStretch(1);
    auto* symbol = new SymbolLabel(LeftoversText::deniedSymbol, textFont(TextStyle::largeTitle));
    symbol->setTint(AppearanceColor{CV::review(), CV::review()});
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(plainLabel(qs(LeftoversText::deniedTitle), textFont(TextStyle::headline),
                                 SystemColors::primaryLabel()),
                      0, Qt::AlignHCenter);
    auto* description =
        plainLabel(qs(LeftoversText::deniedDescription), textFont(TextStyle::callout), SystemColors::secondaryLabel());
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    description->setMaximumWidth(420);
    column->addWidget(description, 0, Qt::AlignHCenter);
    auto* open = new CVButton({qs(LeftoversText::openSettingsTitle), LeftoversText::openSettingsSymbol, false},
                              CVSecondaryButtonStyle());
    open->setObjectName(QStringLiteral("trash.openFullDiskAccess"));
    open->setToolTip(qs(LeftoversText::openSettingsHelp));
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (services_.openURL) {
            services_.openURL(LeftoversText::fullDiskAccessURL);
        } else {
            QDesktopServices::openUrl(QUrl(qs(LeftoversText::fullDiskAccessURL)));
        }
    });
    column->addWidget(open, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget* LeftoversView::buildManager() {
    auto* manager = new QWidget;
    manager->setObjectName(QStringLiteral("trash.manager"));
    auto* column = new QVBoxLayout(manager);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildControlBar());
    column->addWidget(new HairlineDivider);

    listArea_ = new QStackedWidget;
    listModel_ = new LeftoversListModel(Calendar::current(), this);
    LeftoversListView::Actions actions;
    actions.clicked = [this](int row, Qt::KeyboardModifiers modifiers) { clickRow(row, modifiers); };
    actions.toggled = [this](int row) { toggleRow(row); };
    list_ = new LeftoversListView(*listModel_, std::move(actions));
    noMatch_ = buildNoMatch();
    listArea_->addWidget(list_);
    listArea_->addWidget(noMatch_);
    column->addWidget(listArea_, 1);
    column->addWidget(buildActionBar());
    return manager;
}

QWidget* LeftoversView::buildControlBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("trash.controlBar"));
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(8);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    summary_ = plainLabel({}, textFont(TextStyle::callout, QFont::Medium), SystemColors::secondaryLabel());
    summary_->setObjectName(QStringLiteral("trash.summary"));
    summary_->setWordWrap(true);
    first->addWidget(summary_, 1);
    first->addSpacing(8);
    selectToggle_ = new CVButton({QStringLiteral("Select All"), "", false},
                                 plainTextStyle(textFont(TextStyle::callout, QFont::Medium), [](const ButtonState& state) {
                                     return state.enabled ? accentColour() : SystemColors::secondaryLabel();
                                 }));
    selectToggle_->setObjectName(QStringLiteral("trash.selectToggle"));
    connect(selectToggle_, &QAbstractButton::clicked, this, &LeftoversView::toggleSelectAll);
    first->addWidget(selectToggle_);
    rows->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    sortButton_ = new CVButton({qs(sortMenuTitle(sortKey_)), "arrow.up.arrow.down", false},
                               plainTextStyle(textFont(TextStyle::caption, QFont::Medium), [](const ButtonState& state) {
                                   return state.hovering ? SystemColors::primaryLabel() : SystemColors::secondaryLabel();
                               }));
    sortButton_->setObjectName(QStringLiteral("trash.sortMenu"));
    sortButton_->setToolTip(qs(LeftoversText::sortMenuHelp));
    sortMenu_ = new QMenu(this);
    sortMenu_->setObjectName(QStringLiteral("trash.sortMenu.items"));
    auto* choices = new QActionGroup(sortMenu_);
    // showManager() matches actions to keys by index, so the menu must hold one action per key in
    // the order of allKeys; a separator between them would shift the check marks.
    for (const LeftoverSortKey key : leftover_sort::allKeys) {
        QAction* item = sortMenu_->addAction(qs(leftover_sort::label(key)));
        item->setCheckable(true);
        item->setActionGroup(choices);
        // Unlike toggled, triggered is not emitted by setChecked(), so showManager() can move the
        // check mark without calling back into chooseSortKey().
        connect(item, &QAction::triggered, this, [this, key] { chooseSortKey(key); });
    }
    // popup() returns at once instead of blocking as exec() does. The point (0, height) is the
    // button's lower left corner, so the menu opens below it.
    connect(sortButton_, &QAbstractButton::clicked, this,
            [this] { sortMenu_->popup(sortButton_->mapToGlobal(QPoint(0, sortButton_->height()))); });
    second->addWidget(sortButton_);
    directionToggle_ = new SymbolButton(sortDirectionSymbol(sortDirection_),
                                        textFont(TextStyle::caption, QFont::DemiBold), accentColour());
    directionToggle_->setObjectName(QStringLiteral("trash.sortDirection"));
    connect(directionToggle_, &QAbstractButton::clicked, this, &LeftoversView::flipSortDirection);
    second->addWidget(directionToggle_);
    second->addStretch(1);
    second->addSpacing(8);
    search_ = new TrashSearchField([this](const QString& text) { setSearchText(text); });
    second->addWidget(search_);
    rows->addLayout(second);
    return bar;
}

QWidget* LeftoversView::buildNoMatch() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("trash.noMatch"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);
    column->addStretch(1);
    auto* glass = new SymbolLabel("magnifyingglass", textFont(TextStyle::largeTitle));
    glass->setTint(SystemColors::secondaryLabel());
    column->addWidget(glass, 0, Qt::AlignHCenter);
    column->addWidget(plainLabel(qs(LeftoversText::noMatchTitle), textFont(TextStyle::headline),
                                 SystemColors::primaryLabel()),
                      0, Qt::AlignHCenter);
    auto* clear = new CVButton({qs(LeftoversText::clearSearchTitle), "", false}, CVSecondaryButtonStyle());
    clear->setObjectName(QStringLiteral("trash.clearSearch"));
    // Clears only the field; its change report reaches setSearchText() with an empty text, and
    // that lifts the filter from the list.
    connect(clear, &QAbstractButton::clicked, this, [this] { search_->field()->clear(); });
    column->addWidget(clear, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget* LeftoversView::buildActionBar() {
    auto* bar = new ActionBar;
    auto* row = new QHBoxLayout(bar);
    // The extra pixel on top makes room for the hairline that ActionBar paints there, leaving 12
    // clear above and below the buttons.
    row->setContentsMargins(20, 12 + 1, 20, 12);
    row->setSpacing(12);
    selectionSummary_ = plainLabel({}, textFont(TextStyle::callout, QFont::Medium), SystemColors::secondaryLabel());
    selectionSummary_->setObjectName(QStringLiteral("trash.selectionSummary"));
    row->addWidget(selectionSummary_);
    row->addStretch(1);
    putBack_ = new CVButton({qs(LeftoversText::putBackTitle), "", false}, CVSecondaryButtonStyle());
    putBack_->setObjectName(QStringLiteral("trash.putBack"));
    connect(putBack_, &QAbstractButton::clicked, this, &LeftoversView::putBack);
    row->addWidget(putBack_);
    delete_ = new CVButton({qs(LeftoversText::deleteTitle), "", false}, CVDestructiveButtonStyle());
    delete_->setObjectName(QStringLiteral("trash.delete"));
    delete_->setToolTip(qs(LeftoversText::deleteHelp));
    connect(delete_, &QAbstractButton::clicked, this, &LeftoversView::requestDelete);
    row->addWidget(delete_);
    return bar;
}

QWidget* LeftoversView::page(LeftoversContent content) const {
    switch (content) {
        case LeftoversContent::progress: return progress_;
        case LeftoversContent::notScanned: return blank_;
        case LeftoversContent::accessDenied: return accessDenied_;
        case LeftoversContent::empty: return empty_;
        case LeftoversContent::manager: return manager_;
    }
    return blank_;
}

void LeftoversView::refresh() {
    const std::shared_ptr<const LeftoversScanState>& current = model_.leftovers.shared();
    const LeftoversContent content = leftoversContent(model_.isWorking(), *current);
    // The pointers are compared first, so the contents are compared only when the model has a new
    // state object. A new object with equal contents does not count as a change.
    const bool stateChanged = current != shownState_ && *current != *shownState_;
    // Only a change seen while the list is on screen drops the selection; a scan shows progress first.
    if (stateChanged && content == LeftoversContent::manager && shownContent_ == LeftoversContent::manager)
        selection_ = {};
    // The model's value is shown where it is, never copied; an equal new one takes the old one's place.
    if (stateChanged) arrangementDue_ = true;
    // With equal contents the positions held by the list still fit, so swapping the rows
    // underneath is enough. While an arrangement is due, the list's positions belong to an earlier
    // state and may not fit the new rows, so the swap is left to rearrange().
    if (!stateChanged && current != shownState_ && !arrangementDue_) listModel_->replaceRows(rowsOf(current));
    shownState_ = current;
    shownContent_ = content;
    content_->setCurrentWidget(page(content));
    // Any other content ends the request, so a later return to notScanned can ask for a scan
    // again.
    if (content != LeftoversContent::notScanned) scanRequested_ = false;
    if (content == LeftoversContent::manager) {
        // The row count catches a list that was never filled; a search without matches also lands
        // here and is arranged again on each refresh.
        if (arrangementDue_ || listModel_->rowCount() == 0) rearrange();
        showManager();
    }
    scanIfNotScanned();
}

// Called from both refresh() and showEvent(), since either the state or the visibility can be the
// last condition to come true.
void LeftoversView::scanIfNotScanned() {
    if (shownContent_ != LeftoversContent::notScanned || scanRequested_ || !isVisible()) return;
    // Set before the call, so a change signal sent from within scanLeftovers() finds the request
    // made and does not start another.
    scanRequested_ = true;
    model_.scanLeftovers();
}

// Works from shownState_, so refresh() has to store the new state before calling this. The
// arranger returns positions into the rows instead of rows, which lets the list model share the
// scan's rows without copying them.
void LeftoversView::rearrange() {
    const Date now = model_.now();
    listModel_->setRows(rowsOf(shownState_),
                        LeftoverArranger::arrangedPositions(shownState_->result.rows, searchText_, sortKey_, sortDirection_),
                        now);
    arrangementDue_ = false;
}

void LeftoversView::showManager() {
    summary_->setText(qs(summaryText(shownState_->result)));
    sortButton_->setLabel({qs(sortMenuTitle(sortKey_)), "arrow.up.arrow.down", false});
    const auto items = sortMenu_->actions();
    for (std::size_t index = 0; index < leftover_sort::allKeys.size(); ++index)
        items[qsizetype(index)]->setChecked(leftover_sort::allKeys[index] == sortKey_);
    directionToggle_->setSymbol(sortDirectionSymbol(sortDirection_), accentColour());
    directionToggle_->setToolTip(qs(sortDirectionHelp(sortDirection_)));
    directionToggle_->setAccessibleName(qs(sortDirectionHelp(sortDirection_)));
    // No rows here is taken as a search without matches, since an empty Trash has a page of its
    // own.
    listArea_->setCurrentWidget(listModel_->rowCount() == 0 ? noMatch_ : static_cast<QWidget*>(list_));
    showSelection();
}

// A selected row that the search hides stays in selection_, but the bar counts only shown rows.
// With 5 selected and 2 of them shown, the summary, Put Back and Delete concern those 2, and
// clearing the search brings back all 5.
void LeftoversView::showSelection() {
    // Has to come first: selectedRows() below is given no IDs and answers for the selection last
    // handed to the list.
    list_->showSelection(selection_.selectedIDs);
    const auto selected = listModel_->selectedRows();
    const SelectToggle toggle = selectToggle(std::size_t(listModel_->rowCount()), selected.size());
    selectToggle_->setLabel({qs(toggle.title), "", false});
    selectToggle_->setToolTip(qs(toggle.help));
    selectToggle_->setEnabled(toggle.enabled);

    selectionSummary_->setText(qs(selectionSummary(selected)));
    selectionSummary_->setTint(selected.empty() ? SystemColors::secondaryLabel() : SystemColors::primaryLabel());
    putBack_->setEnabled(putBackEnabled(selected));
    putBack_->setToolTip(qs(putBackHelp(selected)));
    delete_->setEnabled(deleteEnabled(selected));
}

std::vector<LeftoverRow> LeftoversView::arranged() const { return listModel_->shownRows(); }

// Copies the rows out of the list model, so the caller's rows stay valid even if the scan state is
// replaced while an action on them runs.
std::vector<LeftoverRow> LeftoversView::selectedRows() const {
    const auto selected = listModel_->selectedRows();
    return {selected.begin(), selected.end()};
}

void LeftoversView::clickRow(int row, Qt::KeyboardModifiers modifiers) {
    // Drops a row number that no longer fits the list; with 3 rows, 0 to 2 pass.
    if (row < 0 || row >= listModel_->rowCount()) return;
    // On macOS, Qt reports the Command key as ControlModifier by default.
    const RowClick click = rowClick(modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier));
    // The row number is turned into an ID at once, because a later sort or search gives the same
    // item another number. The old selection is moved in and replaced by the result.
    selection_ = selection::clicked(std::move(selection_), listModel_->shownIDs(), std::string(listModel_->rowAt(row).id()),
                                    click);
    showSelection();
}

void LeftoversView::toggleRow(int row) {
    if (row < 0 || row >= listModel_->rowCount()) return;
    selection_ = selection::toggled(std::move(selection_), std::string(listModel_->rowAt(row).id()));
    showSelection();
}

void LeftoversView::toggleSelectAll() {
    selection_ = selection::allToggled(std::move(selection_), listModel_->shownIDs());
    showSelection();
}

// Resets the direction to the key's default, even when the current key is picked again, so a
// flipped direction does not carry over. The scan state is unchanged, so the list is arranged
// directly instead of through refresh().
void LeftoversView::chooseSortKey(LeftoverSortKey key) {
    sortKey_ = key;
    sortDirection_ = leftover_sort::defaultDirection(key);
    rearrange();
    showManager();
}

void LeftoversView::flipSortDirection() {
    sortDirection_ = sortDirection_ == LeftoverSortDirection::ascending ? LeftoverSortDirection::descending
                                                                        : LeftoverSortDirection::ascending;
    rearrange();
    showManager();
}

// Keeps the field and the filter equal in two passes. Called with "log" while the field is empty,
// it sets the field and returns; the field's report calls it again with "log", the texts now
// match, and the list is filtered. Typing goes straight to the second pass, as the field already
// holds the text.
void LeftoversView::setSearchText(const QString& text) {
    if (search_->field()->text() != text) {
        search_->field()->setText(text);  // reports back here
        return;
    }
    searchText_ = text.toStdString();
    rearrange();
    showManager();
}

void LeftoversView::putBack() {
    const auto rows = selectedRows();
    // With nothing selected the model is not called, whereas requestDelete() passes an empty list
    // on.
    if (!rows.empty()) model_.requestPutBack(rows);
}

void LeftoversView::requestDelete() { model_.requestDelete(selectedRows()); }

void LeftoversView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scanIfNotScanned();
}

// Each time the pane comes on screen again counts as a new appearance.
void LeftoversView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Matters when the state is still unscanned; for other content refresh() has already cleared
    // the flag.
    scanRequested_ = false;
}

void LeftoversView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
