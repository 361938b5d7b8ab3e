/*
 * Shows one application as a clickable line and reports clicks through the toggle callback without
 * changing its own stored tick. A click lands either in the tick box's handler or in the row's
 * mouse release, and both end in that callback. The owner answers with setChecked, which stores
 * the new state and lets showTick bring the box, its tool tip and its accessible description in
 * line with it.
 */
#include "app/views/bulk/BulkPickRow.h"

#include "app/views/bulk/BulkText.h"
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/design/text/SentenceText.h"
#include "app/views/design/buttons/SymbolButton.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/detail/AppDetailText.h"
#include "app/views/findings/FindingRowText.h"
#include "app/views/icons/BundleIconView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace corvanta {
namespace {

constexpr int iconSide = 28;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

BulkPickRow::BulkPickRow(InstalledApplication app, AppIconLoader& icons, bool isChecked, std::function<void()> toggle,
                         QWidget* parent)
    : QWidget(parent), app_(std::move(app)), isChecked_(isChecked), toggle_(std::move(toggle)) {
    // The parameters app and toggle were moved from in the initialiser list, so the body has to
    // read app_ and toggle_.
    setObjectName(qs("bulk.row." + app_.url.lastPathComponent()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 2, 16, 2);
    row->setSpacing(10);
    tick_ = new SymbolButton(FindingRowText::tickSymbol(false), textFont(TextStyle::title3),
                             SystemColors::secondaryLabel());
    tick_->setObjectName(QStringLiteral("bulk.row.tick"));
    tick_->setCheckable(true);
    tick_->setAccessibleName(laidOutSentence(BulkText::tickAccessibleName(app_.name), {app_.name}));
    connect(tick_, &QAbstractButton::clicked, this, [this] {
        // A checkable Qt button flips itself before it sends clicked. Setting it back to
        // isChecked_ keeps the box equal to the stored state until the owner calls setChecked,
        // even if the owner leaves the tick as it was.
        tick_->setChecked(isChecked_);  // the tick lives with the caller
        if (toggle_) toggle_();
    });
    row->addWidget(tick_);

    auto* icon = new BundleIconView(icons, iconSide, qs(app_.url.path));
    icon->setObjectName(QStringLiteral("bulk.row.icon"));
    row->addWidget(icon);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    // A long name or identifier ends in "…" inside the row, clear of the scroll bar.
    auto* name = new ElidingLabel(qs(app_.name), textFont(TextStyle::body), SystemColors::primaryLabel(), Qt::ElideRight);
    name->setObjectName(QStringLiteral("bulk.row.name"));
    names->addWidget(name);
    auto* identifier = new ElidingLabel(qs(AppDetailText::bundleIdentifierLine(app_)), textFont(TextStyle::caption),
                                        SystemColors::secondaryLabel(), Qt::ElideRight);
    identifier->setObjectName(QStringLiteral("bulk.row.identifier"));
    names->addWidget(identifier);
    row->addLayout(names, 1);
    // The box was made with the unticked symbol, and setChecked would return early because
    // isChecked_ already holds the starting value, so the first look is applied directly.
    showTick();
}

void BulkPickRow::setChecked(bool isChecked) {
    if (isChecked == isChecked_) return;
    isChecked_ = isChecked;
    showTick();
}

void BulkPickRow::showTick() {
    tick_->setSymbol(FindingRowText::tickSymbol(isChecked_),
                     isChecked_ ? AppearanceColor{CV::accent(), CV::accent()} : SystemColors::secondaryLabel());
    tick_->setChecked(isChecked_);
    tick_->setToolTip(sentenceToolTip(BulkText::tickHelp(app_.name, isChecked_), {app_.name}));
    tick_->setAccessibleDescription(qs(FindingRowText::tickAccessibleValue(isChecked_)));
}

void BulkPickRow::mousePressEvent(QMouseEvent* event) {
    // Taken so that the release, which toggles, comes here.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void BulkPickRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row does not toggle, so a press can be taken back by dragging off
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && toggle_) {
        toggle_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace corvanta
