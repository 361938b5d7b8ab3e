#include "app/views/developer/DeveloperFilesView.h"

#include "app/shell/ModelChangeBridge.h"
#include "app/views/design/CVColors.h"
#include "app/views/design/HairlineDivider.h"
#include "app/views/design/SystemColors.h"
#include "app/views/design/TextStyles.h"
#include "app/views/design/TintedLabel.h"
#include "app/views/developer/DeveloperFilesText.h"
#include "app/views/findings/FindingsPaneContent.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvanta {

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

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("developer.header"));
    auto* texts = new QVBoxLayout(header);
    texts->setContentsMargins(24, 24, 24, 24);
    texts->setSpacing(4);
    auto* title = plainLabel(DeveloperFilesText::title, textFont(TextStyle::title2, QFont::Bold),
                             SystemColors::primaryLabel());
    title->setObjectName(QStringLiteral("developer.title"));
    texts->addWidget(title);
    auto* subtitle = plainLabel(DeveloperFilesText::subtitle, textFont(TextStyle::body), SystemColors::secondaryLabel());
    subtitle->setObjectName(QStringLiteral("developer.subtitle"));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    column->addWidget(header);
    column->addWidget(new HairlineDivider);
    column->addWidget(content_, 1);

    connect(&bridge, &ModelChangeBridge::changed, this, &DeveloperFilesView::refresh);
    refresh();
}

void DeveloperFilesView::refresh() {
    const AnalysisSnapshot* shown = DeveloperFilesText::shownSnapshot(model_.snapshot());
    content_->show(DeveloperFilesText::content(shown, model_.isWorking()), shown);
}

void DeveloperFilesView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
