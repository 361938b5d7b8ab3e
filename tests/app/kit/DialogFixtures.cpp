#include "tests/app/kit/DialogFixtures.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {

RecordingDialogFlows::RecordingDialogFlows() {
    // Makes a callback that adds one under the given name. Each callback holds its own shared
    // pointer to the map, so counting still works in copies of the flows that outlive this struct,
    // and copies of the struct share one tally. A name's first call creates its entry at 0 and
    // raises it to 1.
    const auto counter = [calls = calls](std::string name) {
        return [calls, name = std::move(name)] { ++(*calls)[name]; };
    };
    flows.trashConfirmationMessage = [] {
        return std::string("2 items will be moved to the macOS Trash. Corvanta never permanently deletes them. "
                           "Protected items may require separate review.");
    };
    flows.resetConfirmationMessage = [] { return std::string("Editor will stay installed."); };
    flows.putBackConfirmationMessage = [] { return std::string("2 items will be returned to the folders they came from."); };
    flows.deleteConfirmationMessage = [] {
        return std::string("These items will be permanently removed from your Trash and cannot be recovered.");
    };
    flows.neutralizeConfirmationMessage = [] { return std::string("This stops \"Agent\" from running at login."); };
    flows.homebrewReconcileConfirmationMessage = [] { return std::string("Editor is already uninstalled."); };
    flows.confirmTrash = counter("confirmTrash");
    flows.confirmResetToDefaults = counter("confirmResetToDefaults");
    flows.confirmPutBack = counter("confirmPutBack");
    flows.confirmDelete = counter("confirmDelete");
    flows.confirmNeutralizeBackgroundItem = counter("confirmNeutralizeBackgroundItem");
    flows.confirmForceEmpty = counter("confirmForceEmpty");
    flows.confirmHomebrewReconcile = counter("confirmHomebrewReconcile");
    // This flow takes arguments, so the parameterless counter does not fit; the arguments are
    // ignored and the call is counted the same way.
    flows.executeRemoval = [calls = calls](const std::vector<FileFinding>&, const AnalysisSnapshot&,
                                           const std::string&) { ++(*calls)["executeRemoval"]; };
    flows.acceptSentinelOffer = counter("acceptSentinelOffer");
    flows.requestHomebrewReconcile = counter("requestHomebrewReconcile");
    flows.openFullDiskAccessSettings = counter("openFullDiskAccessSettings");
}

int RecordingDialogFlows::count(const std::string& name) const {
    // Looking up with find leaves the map as it is, so asking about a flow that was not called
    // returns 0 without adding an entry.
    const auto found = calls->find(name);
    return found == calls->end() ? 0 : found->second;
}

// A count of 2 gives the findings Protected0 and Protected1, each an application under
// /Applications. The model's previous snapshot and selection are both replaced; a count of 0
// leaves an empty snapshot with nothing selected.
void selectProtectedFindings(AppModel& model, int count) {
    AnalysisSnapshot snapshot;
    std::set<std::string> ids;
    for (int i = 0; i < count; ++i) {
        FileFinding finding;
        finding.id = "Protected" + std::to_string(i);
        finding.url = FileURL::directory("/Applications/" + finding.id + ".app");
        finding.kind = FindingKind::application;
        finding.confidence = FindingConfidence::safeToRemove;
        // The finding is rated safe to remove, so this evidence alone marks it as needing an
        // administrator.
        finding.evidence.push_back({"E" + finding.id, EvidenceKind::requiresAdministrator, "Owned by root.", 0});
        snapshot.findings.push_back(finding);
        ids.insert(finding.id);
    }
    // Snapshot and selection are set as a pair, so the selected ids all exist in the findings
    // shown.
    AppModelTestAccess::set(model.snapshot, snapshot);
    AppModelTestAccess::set(model.selectedFindingIDs, ids);
}

RemovalOutcome removalOutcome(int moved, int failed) {
    RemovalOutcome outcome{.record = RecoveryRecord::saved};
    // Indexed by i % 3: five failures get Full Disk Access, administrator, none, Full Disk Access,
    // administrator.
    const std::optional<RemovalFailureReason> reasons[] = {RemovalFailureReason::fullDiskAccess,
                                                           RemovalFailureReason::needsAdministrator, std::nullopt};
    for (int i = 0; i < failed; ++i) {
        // Names count from 1 while ids count from 0, so operation F0 is "Failed Item 1.plist".
        // Failures come before the moved items in the outcome.
        const std::string name = "Failed Item " + std::to_string(i + 1) + ".plist";
        outcome.operations.push_back(TrashOperation{
            .id = "F" + std::to_string(i),
            .originalURL = FileURL::file("/Users/me/Library/Preferences/" + name),
            .succeeded = false,
            .errorDescription = "\u201C" + name + "\u201D couldn't be moved to the Trash because you don't have permission.",
            .failureReason = reasons[i % 3]});
    }
    for (int i = 0; i < moved; ++i) {
        outcome.operations.push_back(TrashOperation{
            .id = "M" + std::to_string(i),
            .originalURL = FileURL::file("/Users/me/Library/Caches/Moved " + std::to_string(i)),
            .succeeded = true});
    }
    return outcome;
}

}  // namespace corvanta
