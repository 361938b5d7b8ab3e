/*
 * Keeps one result or offer card on screen in step with the model's active notice. The bridge's
 * change signal runs refresh, which either hands the shown card its new value or replaces the
 * card. Button callbacks go the other way, into the model or the flows, and do not touch the card
 * themselves. A card therefore disappears only when a later refresh finds another notice or none.
 */
#include "app/dialogs/NoticeOverlay.h"

#include "app/dialogs/RemovalResultCard.h"
#include "app/dialogs/ResultCards.h"
#include "app/model/AppModel.h"
#include "app/bridge/ModelChangeBridge.h"

#include <QKeyEvent>

namespace corvanta {
namespace {

constexpr const char* retryStatus = "Retrying items that couldn't be moved…";

// The put-back, delete and turn-off results only report: Escape puts them away like Done, so that the
// user's next click acts on the window instead of on the card's scrim.
bool isSummary(CVNotice notice) {
    return notice == CVNotice::putBackResult || notice == CVNotice::deleteResult ||
           notice == CVNotice::backgroundItemResult;
}

}  // namespace

NoticeOverlay::NoticeOverlay(AppModel& model, ModelChangeBridge& bridge, DialogFlows flows, QWidget* parent)
    : QWidget(parent), model_(model), flows_(std::move(flows)) {
    setObjectName(QStringLiteral("noticeOverlay"));
    // Shows a notice that is already active; the connection below reports only the changes that
    // follow.
    refresh();
    connect(&bridge, &ModelChangeBridge::changed, this, &NoticeOverlay::refresh);
}

// Clears the notice in the model only. The card goes when the model's change comes back through
// refresh.
void NoticeOverlay::dismiss(CVNotice notice) { model_.dismissNotice(notice); }

void NoticeOverlay::retryRemoval() {
    // A retry needs the earlier snapshot, at least one finding and a bound flow; without any one
    // of them the click does nothing.
    if (!model_.retrySnapshot() || model_.findingsToRetry().empty() || !flows_.executeRemoval) return;
    // Copies: the removal may clear both while it starts.
    const auto findings = model_.findingsToRetry();
    const auto snapshot = *model_.retrySnapshot();
    flows_.executeRemoval(findings, snapshot, retryStatus);
}

// Reads the notice's value without checking that it is there, so the model must hold the matching
// outcome, result or offer whenever activeNotice names it. The card is made without a parent;
// refresh gives it one.
CenteredDialogChrome* NoticeOverlay::buildCard(CVNotice notice) {
    // The notice is captured by value, so the card dismisses the notice it was built for even if
    // the model has moved on. The local name hides the method, hence this->.
    const auto dismiss = [this, notice] { this->dismiss(notice); };
    switch (notice) {
        case CVNotice::removalResult:
            return new RemovalResultCard(
                RemovalCardText::content(*model_.removalOutcome(), !model_.findingsToRetry().empty()),
                {dismiss, [this] { retryRemoval(); }, flows_.openFullDiskAccessSettings});
        case CVNotice::putBackResult:
            return new SummaryResultCard(SummaryCardText::putBack(*model_.putBackResult()), {dismiss, {}});
        case CVNotice::deleteResult:
            return new SummaryResultCard(
                SummaryCardText::deleteItems(*model_.deleteResult(), !model_.rowsToForceEmpty().empty()),
                {dismiss, [this] { model_.requestForceEmpty(); }});
        case CVNotice::backgroundItemResult:
            return new SummaryResultCard(SummaryCardText::neutralize(*model_.neutralizeResult()), {dismiss, {}});
        case CVNotice::sentinel:
            return new OfferCard(OfferCardText::sentinel(*model_.sentinelOffer()), {dismiss, flows_.acceptSentinelOffer});
        case CVNotice::homebrewOffer:
            return new OfferCard(OfferCardText::homebrewOffer(*model_.homebrewReconcileOffer(), model_.isWorking()),
                                 {dismiss, flows_.requestHomebrewReconcile});
        case CVNotice::homebrewResult:
            return new OfferCard(OfferCardText::homebrewResult(*model_.homebrewReconcileResult()), {dismiss, {}});
    }
    // Not reached for the notices listed above; refresh takes a null card as nothing to show.
    return nullptr;
}

// Gives the shown card the notice's current value; false when the card cannot take it.
bool NoticeOverlay::updateCard(CVNotice notice) {
    // The cast gives null for a missing card or one of another class, so each block runs only for
    // its own kind of card.
    if (auto* card = qobject_cast<RemovalResultCard*>(card_.data()); card && notice == CVNotice::removalResult) {
        card->setContent(RemovalCardText::content(*model_.removalOutcome(), !model_.findingsToRetry().empty()));
        return true;
    }
    // One class serves three notices, so the notice decides which text to make. Refresh calls this
    // only while the notice equals shown_, so class and notice agree.
    if (auto* card = qobject_cast<SummaryResultCard*>(card_.data())) {
        if (notice == CVNotice::putBackResult) card->setContent(SummaryCardText::putBack(*model_.putBackResult()));
        if (notice == CVNotice::backgroundItemResult) {
            card->setContent(SummaryCardText::neutralize(*model_.neutralizeResult()));
        }
        if (notice == CVNotice::deleteResult) {
            card->setContent(
                SummaryCardText::deleteItems(*model_.deleteResult(), !model_.rowsToForceEmpty().empty()));
        }
        return true;
    }
    if (auto* card = qobject_cast<OfferCard*>(card_.data())) {
        if (notice == CVNotice::sentinel) card->setContent(OfferCardText::sentinel(*model_.sentinelOffer()));
        if (notice == CVNotice::homebrewOffer) {
            card->setContent(OfferCardText::homebrewOffer(*model_.homebrewReconcileOffer(), model_.isWorking()));
        }
        if (notice == CVNotice::homebrewResult) {
            card->setContent(OfferCardText::homebrewResult(*model_.homebrewReconcileResult()));
        }
        return true;
    }
    return false;
}

void NoticeOverlay::refresh() {
    const auto notice = model_.activeNotice();
    // The same notice keeps its card, and setContent does nothing when the value is equal, so
    // unrelated model changes do not rebuild it. Going from putBackResult to sentinel, for
    // example, fails this test and builds a new card.
    if (notice && notice == shown_ && card_ && updateCard(*notice)) return;
    if (card_) {
        // Hidden at once but deleted later: this may run inside a click on one of the card's own
        // buttons, which must survive until its signal has returned.
        card_->hide();
        card_->deleteLater();
    }
    shown_ = notice;
    card_ = notice ? buildCard(*notice) : nullptr;
    if (!card_) return;
    // A card often appears under the pointer of the click that led to it.
    card_->ignoreClicksWhileAppearing();
    // Changing the parent hides a widget, so show has to come after it. No layout manages the
    // card, so its geometry is set by hand here and in resizeEvent.
    card_->setParent(this);
    card_->setGeometry(rect());
    card_->show();
    card_->setFocus();
}

void NoticeOverlay::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (card_ && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        // The card's own shortcut goes first, and Escape dismisses a summary card only if no
        // shortcut took it. The event is accepted either way, so with a card up these keys do not
        // travel on to the widgets behind it.
        if (!card_->pressShortcut(key) && key == Qt::Key_Escape && shown_ && isSummary(*shown_)) dismiss(*shown_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void NoticeOverlay::resizeEvent(QResizeEvent*) {
    if (card_) card_->setGeometry(rect());
}

}  // namespace corvanta
