/*
 * Decides which card is shown and which modal layers are open, both from constant tables with one
 * entry per enum value. Cards take turns: activeNotice returns the first due entry in table order,
 * and none while a modal layer is open. The cards and layers hold no state here; each entry reads
 * and clears the model's own values. Compile-time checks tie every entry to its index, because
 * lookups go straight from the enum value to the array position.
 */
#include <algorithm>
#include <ranges>

#include "app/model/AppModel.h"

namespace corvanta {

std::optional<CVNotice> noticeFromRawValue(int rawValue) {
    // The range check relies on removalResult being the lowest value and homebrewResult the
    // highest. A card added outside these two would be turned away here.
    if (rawValue < int(CVNotice::removalResult) || rawValue > int(CVNotice::homebrewResult)) return std::nullopt;
    return CVNotice(rawValue);
}

const std::array<AppModel::NoticeEntry, noticeCount>& AppModel::notices() {
    static constexpr std::array<NoticeEntry, noticeCount> table{{
        {CVNotice::removalResult, true, true, [](const AppModel& model) { return model.removalOutcome().has_value(); },
         [](AppModel& model) {
             // The retryable findings and the removal snapshot go together with the outcome, so
             // neither outlives the card.
             model.removalOutcome.set(std::nullopt);
             model.retryableFindings.clear();
             model.lastRemovalSnapshot.reset();
         }},
        {CVNotice::putBackResult, true, true, [](const AppModel& model) { return model.putBackResult().has_value(); },
         [](AppModel& model) { model.putBackResult.set(std::nullopt); }},
        // The rows kept for a forced empty go with the card, so a later Force Empty cannot use them.
        {CVNotice::deleteResult, true, true, [](const AppModel& model) { return model.deleteResult().has_value(); },
         [](AppModel& model) { model.dismissDeleteResult(); }},
        {CVNotice::backgroundItemResult, true, true,
         [](const AppModel& model) { return model.neutralizeResult().has_value(); },
         [](AppModel& model) { model.neutralizeResult.set(std::nullopt); }},
        {CVNotice::sentinel, false, false, [](const AppModel& model) { return model.sentinelOffer().has_value(); },
         [](AppModel& model) { model.sentinelOffer.set(std::nullopt); }},
        {CVNotice::homebrewOffer, false, true,
         [](const AppModel& model) { return model.homebrewReconcileOffer().has_value(); },
         [](AppModel& model) {
             model.homebrewReconcileOffer.set(std::nullopt);
             // The confirmation holds its own copy of the offer, so clearing the offer alone would
             // leave a dialog that could still be confirmed.
             model.homebrewConfirmation_.cancel();
         }},
        {CVNotice::homebrewResult, true, true,
         [](const AppModel& model) { return model.homebrewReconcileResult().has_value(); },
         [](AppModel& model) { model.homebrewReconcileResult.set(std::nullopt); }},
    }};
    // Row 0 must hold notice 0, row 1 notice 1, and so on. dismissNotice indexes by value and
    // activeNotice walks the rows in order, so the enum order is also the priority: with
    // removalResult and sentinel both due, removalResult shows first.
    static_assert(std::ranges::all_of(std::views::iota(std::size_t(0), noticeCount),
                                      [](std::size_t index) {
                                          return table[index].notice == CVNotice(index);
                                      }),
                  "every card needs its entry, in its turn's order");
    return table;
}

std::optional<CVNotice> AppModel::activeNotice() const {
    // A card never shows over a modal layer; it comes back once they are gone.
    if (anyModalLayerOpen()) return std::nullopt;
    // Dismissing the card shown lets the next due one take its turn at the following call.
    for (const NoticeEntry& entry : notices()) {
        if (entry.due(*this)) return entry.notice;
    }
    return std::nullopt;
}

// The notice has to be one of the table's values, since it is used directly as the index; raw
// numbers go through noticeFromRawValue first.
void AppModel::dismissNotice(CVNotice notice) { notices()[std::size_t(notice)].dismiss(*this); }

// A card that holds hand-offs is still to be seen (and closed), whether or not a modal layer hides
// it for now.
bool AppModel::holdingNoticeDue() const {
    return std::ranges::any_of(notices(),
                               [this](const NoticeEntry& entry) { return entry.holdsHandoffs && entry.due(*this); });
}

void AppModel::dismissResultNotices() {
    for (const NoticeEntry& entry : notices()) {
        // Dismissal does not ask whether the card is due, so values are cleared even for cards
        // still waiting behind another one.
        if (entry.isResult) entry.dismiss(*this);
    }
}

// Each entry pairs a layer with the test for being shown and the function that closes it. A new
// layer also takes part in anyModalLayerOpen and so holds back the cards.
const std::array<AppModel::ModalLayerEntry, modalLayerCount>& AppModel::modalLayers() {
    static constexpr std::array<ModalLayerEntry, modalLayerCount> table{{
        {ModalLayer::trashConfirmation, &AppModel::pendingTrashConfirmation, &AppModel::cancelTrashConfirmation},
        {ModalLayer::resetConfirmation, &AppModel::pendingResetConfirmation, &AppModel::cancelResetToDefaults},
        {ModalLayer::putBackConfirmation, &AppModel::pendingPutBackConfirmation, &AppModel::cancelPutBack},
        {ModalLayer::deleteConfirmation, &AppModel::pendingDeleteConfirmation, &AppModel::dismissDeleteConfirmation},
        {ModalLayer::neutralizeConfirmation, &AppModel::pendingNeutralizeConfirmation,
         &AppModel::cancelNeutralizeBackgroundItem},
        {ModalLayer::forceEmptyConfirmation, &AppModel::pendingForceEmptyConfirmation, &AppModel::cancelForceEmpty},
        {ModalLayer::homebrewReconcileConfirmation, &AppModel::pendingHomebrewReconcileConfirm,
         &AppModel::cancelHomebrewReconcile},
        {ModalLayer::clearHistoryConfirmation, &AppModel::pendingClearHistoryConfirmation,
         &AppModel::cancelClearHistory},
        {ModalLayer::helperSetup, &AppModel::pendingHelperSetupInfo, &AppModel::closeHelperSetupInfo},
        {ModalLayer::onboarding, &AppModel::showingOnboarding, &AppModel::closeOnboarding},
        {ModalLayer::transparency, &AppModel::showingSafetyInfo, &AppModel::closeSafetyInfo},
        {ModalLayer::settings, &AppModel::showingSettings, &AppModel::closeSettings},
    }};
    // isOpen and closeModalLayer index by the layer's value, so an entry in the wrong place would
    // test or close another layer.
    static_assert(namesEveryModalLayer(table), "every modal layer needs its entry, at its own index");
    return table;
}

bool AppModel::isOpen(ModalLayer layer) const { return (this->*modalLayers()[std::size_t(layer)].shown)(); }

bool AppModel::anyModalLayerOpen() const {
    return std::ranges::any_of(modalLayers(), [this](const ModalLayerEntry& entry) { return isOpen(entry.layer); });
}

void AppModel::closeModalLayer(ModalLayer layer) { (this->*modalLayers()[std::size_t(layer)].close)(); }

void AppModel::openSettings() {
    // Settings acts on what a confirmation or sheet would be left showing, so it waits for them.
    const bool othersOpen = std::ranges::any_of(modalLayers(), [this](const ModalLayerEntry& entry) {
        // Settings itself is left out of the test, so asking for it while it is open is no
        // conflict and setIfChanged has nothing to change.
        return entry.layer != ModalLayer::settings && isOpen(entry.layer);
    });
    if (othersOpen) return;
    showingSettings.setIfChanged(true);
}

void AppModel::closeSettings() { showingSettings.setIfChanged(false); }

void AppModel::showSafetyInfo() { showingSafetyInfo.set(true); }

void AppModel::closeSafetyInfo() { showingSafetyInfo.setIfChanged(false); }

void AppModel::presentOnboardingIfNeeded() {
    // Onboarding comes up until onboardedKey is stored, which happens on closing and not on
    // showing. If the app quits while it is open, it is shown again next time.
    if (showingOnboarding() || environment_.defaults->boolForKey(onboardedKey)) return;
    showingOnboarding.set(true);
}

void AppModel::closeOnboarding() {
    // Without this return, closing a layer that was not open would mark onboarding as seen.
    if (!showingOnboarding()) return;
    (void)environment_.defaults->setBool(onboardedKey, true);
    showingOnboarding.set(false);
}

}  // namespace corvanta
