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
    return resetConfirmation_ && pendingResetConfirmation() ? resetConfirmation_->message
                                                            : composeResetConfirmationMessage();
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
    resetPriorSelection = selectedFindingIDs();
    auto targets = resetToDefaultsTargets();
    std::set<std::string> targetIDs;
    for (const FileFinding& finding : targets) targetIDs.insert(finding.id);
    resetConfirmation_ = ResetConfirmation{std::move(targets), *snapshot(), composeResetConfirmationMessage()};
    selectedFindingIDs.set(std::move(targetIDs));
    pendingResetConfirmation.set(true);
}

void AppModel::cancelResetToDefaults() {
    resetConfirmation_.reset();
    pendingResetConfirmation.set(false);
    selectedFindingIDs.set(std::exchange(resetPriorSelection, {}));
}

void AppModel::confirmResetToDefaults() {
    // What the dialog showed when it opened; without one, the items of this moment.
    std::vector<FileFinding> targets;
    std::optional<AnalysisSnapshot> preRemoval;
    if (resetConfirmation_ && pendingResetConfirmation()) {
        targets = resetConfirmation_->targets;
        preRemoval = resetConfirmation_->snapshot;
    } else {
        targets = resetToDefaultsTargets();
        preRemoval = snapshot();
    }
    if (!preRemoval || targets.empty()) return;
    resetConfirmation_.reset();
    pendingResetConfirmation.set(false);
    resetPriorSelection.clear();
    samplePendingHelperReadiness();
    executeRemoval(std::move(targets), *preRemoval,
                   "Resetting " + preRemoval->identity.name + " to defaults: moving its settings & support files to Trash…");
}

}  // namespace corvanta
