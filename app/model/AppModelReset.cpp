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
    const std::string name = snapshot() ? snapshot()->identity.name : "This app";
    const auto count = resetToDefaultsTargets().size();
    return name + " will stay installed. " + std::to_string(count) + " settings & support file" +
           (count == 1 ? "" : "s") + " will be moved to the macOS Trash so " + name +
           " opens as if newly installed. Nothing is permanently deleted; restore any item from the Trash.";
}

void AppModel::requestResetToDefaults() {
    if (!canResetToDefaults()) return;
    resetPriorSelection = selectedFindingIDs();
    std::set<std::string> targets;
    for (const FileFinding& finding : resetToDefaultsTargets()) targets.insert(finding.id);
    selectedFindingIDs.set(std::move(targets));
    pendingResetConfirmation.set(true);
}

void AppModel::cancelResetToDefaults() {
    pendingResetConfirmation.set(false);
    selectedFindingIDs.set(std::exchange(resetPriorSelection, {}));
}

void AppModel::confirmResetToDefaults() {
    // Taken again from the snapshot of this moment, not from what the dialog showed selected.
    const auto targets = resetToDefaultsTargets();
    if (!snapshot() || targets.empty()) return;
    const AnalysisSnapshot preRemoval = *snapshot();
    pendingResetConfirmation.set(false);
    resetPriorSelection.clear();
    samplePendingHelperReadiness();
    executeRemoval(targets, preRemoval,
                   "Resetting " + preRemoval.identity.name + " to defaults: moving its settings & support files to Trash…");
}

}  // namespace corvanta
