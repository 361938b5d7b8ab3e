/*
 * Holds one child at a time, a progress, a findings view or an empty state, and swaps it when the
 * kind of content changes. A newer snapshot for the same kind is handed to the existing view
 * instead. The typed pointers are set only while their widget is the one shown.
 */
#include "app/views/findings/FindingsPaneContent.h"

#include <QVBoxLayout>

namespace corvanta {
namespace {
constexpr int findingsTopMargin = 12;
}  // namespace

FindingsPaneContent::FindingsPaneContent(AppModel& model, ModelChangeBridge& bridge, Texts texts,
                                         bool showsBackgroundComponents, FindingsView::ModelFlows flows,
                                         QWidget* parent)
    : QWidget(parent), model_(model), bridge_(bridge), texts_(std::move(texts)),
      showsBackgroundComponents_(showsBackgroundComponents), flows_(std::move(flows)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void FindingsPaneContent::show(PaneContent content, const AnalysisSnapshot* snapshot) {
    // Findings without a snapshot become the empty state, which also guarantees that the snapshot
    // is not null wherever it is dereferenced below.
    if (content == PaneContent::findings && snapshot == nullptr) content = PaneContent::empty;
    if (content == content_) {
        // The id comparison keeps a repeated call with the same analysis from reloading the view.
        if (findings_ != nullptr && findings_->snapshot().id != snapshot->id) findings_->setSnapshot(*snapshot);
        return;
    }
    content_ = content;
    // The list's top bands need room below the pane's divider; the centred states do not.
    layout()->setContentsMargins(0, content == PaneContent::findings ? findingsTopMargin : 0, 0, 0);
    // Both are cleared before replace deletes the old widget, so neither is left pointing at it.
    findings_ = nullptr;
    progress_ = nullptr;
    switch (content) {
        case PaneContent::progress:
            progress_ = new PaneProgress(texts_.progressLabel);
            progress_->setObjectName(QString::fromStdString(texts_.objectPrefix + ".progress"));
            replace(progress_);
            break;
        case PaneContent::findings:
            findings_ = new FindingsView(model_, bridge_, *snapshot, showsBackgroundComponents_, flows_);
            replace(findings_);
            break;
        case PaneContent::empty: {
            auto* empty = new PaneEmptyState(texts_.emptyTitle, texts_.emptySymbol, texts_.emptyDescription);
            empty->setObjectName(QString::fromStdString(texts_.objectPrefix + ".empty"));
            replace(empty);
            break;
        }
    }
}

void FindingsPaneContent::setProgressLabel(std::string label) {
    if (label == texts_.progressLabel) return;
    // Kept even when no progress is shown, so the next one starts with this label.
    texts_.progressLabel = std::move(label);
    if (progress_ != nullptr) progress_->setLabel(texts_.progressLabel);
}

void FindingsPaneContent::replace(QWidget* shown) {
    // Deleting a widget also takes it out of the layout. On the first call the pointer is null and
    // the delete does nothing.
    delete shown_;
    shown_ = shown;
    layout()->addWidget(shown_);
    shown_->show();
}

}  // namespace corvanta
