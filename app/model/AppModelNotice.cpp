#include <algorithm>

#include "app/model/AppModel.h"

namespace corvanta {

std::optional<CVNotice> noticeFromRawValue(int rawValue) {
    if (rawValue < int(CVNotice::removalResult) || rawValue > int(CVNotice::homebrewResult)) return std::nullopt;
    return CVNotice(rawValue);
}

std::optional<CVNotice> AppModel::activeNotice() const {
    // A card never shows over a modal layer; it comes back once they are gone.
    if (anyModalLayerOpen()) return std::nullopt;
    if (removalOutcome()) return CVNotice::removalResult;
    if (putBackResult()) return CVNotice::putBackResult;
    if (deleteResult()) return CVNotice::deleteResult;
    if (neutralizeResult()) return CVNotice::backgroundItemResult;
    if (sentinelOffer()) return CVNotice::sentinel;
    if (homebrewReconcileOffer()) return CVNotice::homebrewOffer;
    if (homebrewReconcileResult()) return CVNotice::homebrewResult;
    return std::nullopt;
}

void AppModel::dismissNotice(CVNotice notice) {
    switch (notice) {
        case CVNotice::removalResult:
            removalOutcome.set(std::nullopt);
            retryableFindings.clear();
            lastRemovalSnapshot.reset();
            return;
        case CVNotice::putBackResult: putBackResult.set(std::nullopt); return;
        // The rows kept for a forced empty go with the card, so a later Force Empty cannot use them.
        case CVNotice::deleteResult: dismissDeleteResult(); return;
        case CVNotice::backgroundItemResult: neutralizeResult.set(std::nullopt); return;
        case CVNotice::sentinel: sentinelOffer.set(std::nullopt); return;
        case CVNotice::homebrewOffer:
            homebrewReconcileOffer.set(std::nullopt);
            homebrewConfirmation_.cancel();
            return;
        case CVNotice::homebrewResult: homebrewReconcileResult.set(std::nullopt); return;
    }
}

bool AppModel::isOpen(ModalLayer layer) const {
    return std::ranges::any_of(modalLayers_,
                               [&](const ModalLayerEntry& entry) { return entry.layer == layer && (*entry.shown)(); });
}

bool AppModel::anyModalLayerOpen() const {
    return std::ranges::any_of(modalLayers_, [](const ModalLayerEntry& entry) { return (*entry.shown)(); });
}

void AppModel::closeModalLayer(ModalLayer layer) {
    for (const ModalLayerEntry& entry : modalLayers_) {
        if (entry.layer == layer) (this->*entry.close)();
    }
}

void AppModel::openSettings() {
    // Settings acts on what a confirmation or sheet would be left showing, so it waits for them.
    const bool othersOpen = std::ranges::any_of(modalLayers_, [](const ModalLayerEntry& entry) {
        return entry.layer != ModalLayer::settings && (*entry.shown)();
    });
    if (othersOpen) return;
    showingSettings.setIfChanged(true);
}

void AppModel::closeSettings() { showingSettings.setIfChanged(false); }

void AppModel::showSafetyInfo() { showingSafetyInfo.set(true); }

void AppModel::closeSafetyInfo() { showingSafetyInfo.setIfChanged(false); }

void AppModel::presentOnboardingIfNeeded() {
    if (showingOnboarding() || environment_.defaults->boolForKey(onboardedKey)) return;
    showingOnboarding.set(true);
}

void AppModel::closeOnboarding() {
    if (!showingOnboarding()) return;
    (void)environment_.defaults->setBool(onboardedKey, true);
    showingOnboarding.set(false);
}

}  // namespace corvanta
