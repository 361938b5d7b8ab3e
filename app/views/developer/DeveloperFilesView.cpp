/*
 * Shows a fixed header above a content area whose state follows the model. The constructor wires
 * the bridge's signal to refresh, which asks the text rules which snapshot and which kind of
 * content apply and passes both to content_. The pane itself holds no copy of the snapshot.
 */
#include "app/views/developer/DeveloperFilesView.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/HairlineDivider.h"
#include "app/views/design/surfaces/ToolPaneHeader.h"
#include "app/views/developer/DeveloperFilesText.h"
#include "app/views/findings/FindingsPaneContent.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvanta {

// content_ is created without a parent and gets one when the column takes it in. The bridge is not
// stored: it is passed on to the content and used for the connection below.
DeveloperFilesView::DeveloperFilesView(AppModel& model, ModelChangeBridge& bridge, FindingsView::ModelFlows flows,
                                       QWidget* parent)
    : QWidget(parent), model_(model),
      content_(new FindingsPaneContent(model, bridge,
                                       {"developer", DeveloperFilesText::progressLabel, DeveloperFilesText::emptyTitle,
                                        DeveloperFilesText::emptySymbol, DeveloperFilesText::emptyDescription},
                                       false, std::move(flows))) {
    setObjectName(QStringLiteral("developerFiles"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolPaneHeader({.objectPrefix = QStringLiteral("developer"),
                                     .title = DeveloperFilesText::title,
                                     .subtitle = DeveloperFilesText::subtitle,
                                     .padding = 24}));
    column->addWidget(new HairlineDivider);
    column->addWidget(content_, 1);

    connect(&bridge, &ModelChangeBridge::changed, this, &DeveloperFilesView::refresh);
    refresh();
}

// The pointer leads into the model's snapshot, not to a copy, so it is fetched anew each time.
// With another application's analysis held, shown is null, and the content is the progress while
// the model works or the empty state when it does not.
void DeveloperFilesView::refresh() {
    const AnalysisSnapshot* shown = DeveloperFilesText::shownSnapshot(model_.snapshot());
    content_->show(DeveloperFilesText::content(shown, model_.isWorking()), shown);
}

void DeveloperFilesView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
