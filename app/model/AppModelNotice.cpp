#include "app/model/AppModel.h"

namespace corvanta {

std::optional<CVNotice> noticeFromRawValue(int rawValue) {
    if (rawValue < int(CVNotice::removalResult) || rawValue > int(CVNotice::homebrewResult)) return std::nullopt;
    return CVNotice(rawValue);
}

std::optional<CVNotice> AppModel::activeNotice() const {
    // A card never shows over a dialog or the settings popover; it comes back once they are gone.
    const bool covered = pendingTrashConfirmation() || pendingResetConfirmation() ||
                         pendingHomebrewReconcileConfirm() || pendingHelperSetupInfo() ||
                         pendingPutBackConfirmation() || pendingDeleteConfirmation() ||
                         pendingNeutralizeConfirmation() || pendingForceEmptyConfirmation() || showingSettings();
    if (covered) return std::nullopt;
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
            pendingHomebrewReconcileConfirm.set(false);
            return;
        case CVNotice::homebrewResult: homebrewReconcileResult.set(std::nullopt); return;
    }
}

void AppModel::openSettings() { showingSettings.setIfChanged(true); }

void AppModel::closeSettings() { showingSettings.setIfChanged(false); }

void AppModel::showSafetyInfo() { showingSafetyInfo.set(true); }

void AppModel::closeSafetyInfo() { showingSafetyInfo.setIfChanged(false); }

}  // namespace corvanta
