/*
 * Swaps between two child views according to whether the model has a bulk queue. Each change
 * signal runs refresh, which replaces the child when the queue appears or goes away and otherwise
 * leaves it alone, since each phase listens to the bridge itself.
 */
#include "app/views/bulk/BulkUninstallView.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/bulk/BulkPickPhase.h"
#include "app/views/bulk/BulkReviewPhase.h"
#include "app/views/design/tokens/CVColors.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvanta {

BulkUninstallView::BulkUninstallView(AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons,
                                     FindingsView::ModelFlows findings, QWidget* parent)
    : QWidget(parent), model_(model), bridge_(bridge), icons_(icons), findings_(std::move(findings)) {
    setObjectName(QStringLiteral("bulkUninstall"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(&bridge_, &ModelChangeBridge::changed, this, &BulkUninstallView::refresh);
    refresh();
}

void BulkUninstallView::refresh() {
    const bool review = model_.bulkQueue().has_value();
    // The null check lets the first call build a phase even though showsReview_ already starts as
    // false.
    if (phase_ != nullptr && review == showsReview_) return;
    showsReview_ = review;
    // Deleting a widget also takes it out of the layout and ends its connections; on the first
    // call the pointer is null and this does nothing.
    delete phase_;
    if (review) {
        // findings_ is copied, not moved, because a later pass needs it again.
        phase_ = new BulkReviewPhase(model_, bridge_, icons_, findings_);
    } else {
        phase_ = new BulkPickPhase(model_, bridge_, icons_);
    }
    layout()->addWidget(phase_);
    phase_->show();
}

void BulkUninstallView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
