/*
 * Returns an installed application to a newly installed state by moving its settings and support
 * files to the Trash while the bundle stays. The targets are worked out from the snapshot on
 * screen; a request selects them and captures targets, snapshot and message in the confirmation.
 * Confirming passes those captured values to runRemoval, so a snapshot that changes while the
 * dialog is open does not alter what is removed. Cancelling brings back the earlier selection.
 */
#include "app/model/AppModel.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

bool holdsItsBundle(const AnalysisSnapshot& snapshot) {
    for (const FileFinding& finding : snapshot.findings) {
        if (finding.kind == FindingKind::application) return true;
    }
    return false;
}

bool isSettingOrSupportFile(const FileFinding& finding) {
    // The bundle itself stays, and so does whatever is in use, in a protected location or in need
    // of administrator rights.
    return finding.kind != FindingKind::application && finding.confidence != FindingConfidence::inUse &&
           !finding.isProtectedLocation && !finding.requiresAdministrator();
}

}  // namespace

std::vector<FileFinding> AppModel::resetToDefaultsTargets() const {
    std::vector<FileFinding> targets;
    const auto& shown = snapshot();
    // Only an installed application's own analysis: the orphan and developer panes have no bundle.
    if (!shown || text::lowercased(shown->appURL.pathExtension()) != "app" || !holdsItsBundle(*shown)) return targets;
    for (const FileFinding& finding : shown->findings) {
        if (isSettingOrSupportFile(finding)) targets.push_back(finding);
    }
    return targets;
}

bool AppModel::canResetToDefaults() const {
    return snapshot() && !snapshot()->isApplicationRunning && !resetToDefaultsTargets().empty();
}

bool AppModel::showsResetToDefaultsControl() const { return canResetToDefaults() && !bulkQueue(); }

std::string AppModel::resetConfirmationMessage() const {
    const auto* open = resetConfirmation_.captured();
    return open ? open->message : composeResetConfirmationMessage();
}

std::string AppModel::composeResetConfirmationMessage() const {
    const std::string name = snapshot() ? snapshot()->identity.name : "This app";
    const auto count = resetToDefaultsTargets().size();
    return name + " will stay installed. " + std::to_string(count) + " settings & support file" +
           (count == 1 ? "" : "s") + " will be moved to the macOS Trash so " + name +
           " opens as if newly installed. Nothing is permanently deleted; restore any item from the Trash.";
}

void AppModel::requestResetToDefaults() {
    if (!canResetToDefaults()) return;
    // Saved before the targets replace the selection, so that cancelling can put it back.
    resetPriorSelection = selectedFindingIDs();
    auto targets = resetToDefaultsTargets();
    std::set<std::string> targetIDs;
    for (const FileFinding& finding : targets) targetIDs.insert(finding.id);
    selectedFindingIDs.set(std::move(targetIDs));
    // The message counts the targets afresh from the snapshot, so moving the local list into the
    // confirmation does not change its number.
    resetConfirmation_.open(ResetConfirmation{std::move(targets), *snapshot(), composeResetConfirmationMessage()});
}

void AppModel::cancelResetToDefaults() {
    resetConfirmation_.cancel();
    // Restores the saved selection and empties the saved copy in one step.
    selectedFindingIDs.set(std::exchange(resetPriorSelection, {}));
}

void AppModel::confirmResetToDefaults() {
    // What the dialog showed when it opened, once.
    auto confirmed = resetConfirmation_.take();
    if (!confirmed) return;
    resetPriorSelection.clear();
    samplePendingHelperReadiness();
    // Copied out first, because the snapshot is moved away in the call below, which still needs
    // the name.
    const std::string name = confirmed->snapshot.identity.name;
    runRemoval(std::move(confirmed->targets), std::move(confirmed->snapshot), homebrewCaskToken(),
               {"Resetting " + name + " to defaults: moving its settings & support files to Trash…", {name}});
}

}  // namespace corvanta
