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

}  // namespace corvanta
