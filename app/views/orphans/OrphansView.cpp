/*
 * Lays out a header, a divider and the findings content, and fills them from the model. All
 * changing state goes through refresh, which runs once at construction and again on each change
 * signal: it picks the possible-orphans snapshot, then derives the count, the guidance and the
 * content's state from that same snapshot, so the three agree. The view keeps no copy of the
 * findings.
 */
#include "app/views/orphans/OrphansView.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/HairlineDivider.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/text/TintedLabel.h"
#include "app/views/findings/FindingsPaneContent.h"
#include "app/views/orphans/OrphanGuidancePopover.h"
#include "app/views/orphans/OrphansText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvanta {

// content_ is made without a parent and gets one when it is added to the column.
OrphansView::OrphansView(AppModel& model, ModelChangeBridge& bridge, FindingsView::ModelFlows flows, QWidget* parent)
    : QWidget(parent), model_(model),
      content_(new FindingsPaneContent(model, bridge,
                                       {"orphans", OrphansText::progressLabel, OrphansText::emptyTitle,
                                        OrphansText::emptySymbol, OrphansText::emptyDescription},
                                       false, std::move(flows))) {
    setObjectName(QStringLiteral("orphans"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new HairlineDivider);
    column->addWidget(content_, 1);
    connect(&bridge, &ModelChangeBridge::changed, this, &OrphansView::refresh);
    // The signal reports later changes only, so the first fill is done here. It must follow
    // buildHeader, which creates the count_ and info_ that refresh dereferences.
    refresh();
}

QWidget* OrphansView::buildHeader() {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("orphans.header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(8);
    auto* title = plainLabel(OrphansText::title, textFont(TextStyle::title2, QFont::Bold), SystemColors::primaryLabel());
    title->setObjectName(QStringLiteral("orphans.title"));
    row->addWidget(title);
    count_ = plainLabel({}, textFont(TextStyle::title3), SystemColors::secondaryLabel());
    count_->setObjectName(QStringLiteral("orphans.count"));
    row->addWidget(count_);
    // Starts without a summary; the constructor's refresh supplies the first one.
    info_ = new OrphanGuidanceInfoButton(std::nullopt);
    row->addWidget(info_);
    row->addStretch(1);
    return header;
}

void OrphansView::refresh() {
    const AnalysisSnapshot* shown = OrphansText::shownSnapshot(model_.snapshot());
    const auto count = OrphansText::countText(shown);
    count_->setText(QString::fromStdString(count.value_or("")));
    // Without a count the label is hidden, not just blank, so the row leaves no extra gap before
    // the button. The label is already in the header by now; showing a widget without a parent
    // would open it as a window.
    count_->setVisible(count.has_value());
    info_->setSummary(OrphansText::guidance(shown));
    content_->show(OrphansText::content(shown, model_.isWorking()), shown);
}

void OrphansView::paintEvent(QPaintEvent*) {
    // The colour is resolved from the palette at each paint, so a repaint after a switch of
    // appearance uses the new one.
    QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
