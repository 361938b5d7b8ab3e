/*
 * Switches off a background item whose application is gone and moves its leftover settings file to
 * the Trash. The finding and message are captured when the dialog opens; confirming takes them,
 * and detached work checks the item again before neutralizing it. The completion then publishes
 * the outcome, removes the row if the item was handled, and rescans. The label taken from the file
 * name links these steps: it is looked up in the records, remembered, and matched against the
 * rows.
 */
#include <unistd.h>

#include <algorithm>
#include <variant>

#include "app/model/AppModel.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

// The launchd job's label: the plist's file name without ".plist".
std::string backgroundItemLabel(const FileFinding& finding) {
    // For example, com.example.agent.plist gives com.example.agent.
    return paths::deletingPathExtension(finding.url.lastPathComponent());
}

// Partly readable records still count. In every other state the item cannot be checked against
// them, and nothing is removed.
bool recordsUsable(const BackgroundItemStoreStatus& status) {
    return std::holds_alternative<BackgroundItemStoreStatus::Parsed>(status.value) ||
           std::holds_alternative<BackgroundItemStoreStatus::Degraded>(status.value);
}

std::string neutralizeSentence(const std::optional<FileFinding>& finding) {
    std::string name = "this background item";
    // The display name is preferred and the label stands in for a missing one; without a finding
    // the general wording remains.
    if (finding) name = "\"" + finding->displayName.value_or(backgroundItemLabel(*finding)) + "\"";
    return "This stops " + name +
           " from running at login and moves its leftover settings file to the Trash (you can recover it). No "
           "password needed. macOS keeps a small entry only you can remove - in System Settings > General > Login "
           "Items & Extensions - if you want it gone completely.";
}

}  // namespace

void AppModel::requestNeutralizeBackgroundItem(const FileFinding& finding) {
    pendingNeutralizeFinding.set(finding);
    neutralizeConfirmation_.open({finding, neutralizeSentence(finding)});
}

std::string AppModel::neutralizeConfirmationMessage() const {
    const auto* open = neutralizeConfirmation_.captured();
    // An open dialog keeps the sentence it was opened with, even if the pending finding changes.
    return open ? open->message : neutralizeSentence(pendingNeutralizeFinding());
}

void AppModel::cancelNeutralizeBackgroundItem() {
    neutralizeConfirmation_.cancel();
    pendingNeutralizeFinding.set(std::nullopt);
}

void AppModel::confirmNeutralizeBackgroundItem() {
    // The item the dialog was opened for, once.
    auto open = neutralizeConfirmation_.take();
    if (!open) return;
    pendingNeutralizeFinding.set(std::nullopt);
    const FileFinding finding = std::move(open->finding);
    const std::string label = backgroundItemLabel(finding);
    // Lowered again in finishNeutralize, which also ends the flow begun here.
    ++runningConfirmedActions_;
    beginFlow();
    const std::string shownName = finding.displayName.value_or(label);
    setStatus("Turning off " + shownName + "…", {shownName});

    // Checked again: since the scan the item may have gone or its owner may have come back.
    auto work = [label, displayName = finding.displayName, installed = applications(),
                 load = environment_.trash.loadBackgroundItems, runner = environment_.commandRunner,
                 trashLeftovers = environment_.trash.trashBackgroundItemLeftovers]()
        -> std::optional<BackgroundItemNeutralizeOutcome> {
        const BackgroundItemsLoadResult loaded = load();
        // No outcome means that nothing was attempted. This differs from an outcome marked
        // refused, and finishNeutralize treats the two differently.
        if (!recordsUsable(loaded.status)) return std::nullopt;
        // The records are loaded anew here, while the list of installed applications is the one
        // held at the moment of confirming.
        if (!OrphanScanner::removableBackgroundItemOrphan(label, loaded.records, installed)) return std::nullopt;
        return BackgroundItemNeutralizer(*runner, ::getuid(), trashLeftovers).neutralize(label, displayName);
    };
    environment_.executor->runDetached(
        TaskPriority::userInitiated, std::move(work),
        whileAlive([this, label](std::optional<BackgroundItemNeutralizeOutcome> outcome) {
            finishNeutralize(label, std::move(outcome));
        }));
}

void AppModel::finishNeutralize(const std::string& label, std::optional<BackgroundItemNeutralizeOutcome> outcome) {
    --runningConfirmedActions_;
    endFlow();
    if (outcome) {
        // A refused label ran nothing: the item is still there, so later scans must keep listing it.
        const bool refused = outcome->refused;
        neutralizeResult.set(std::move(outcome));
        if (!refused) {
            // The label is remembered and its row removed at once, so the list is right before the
            // rescan has finished.
            neutralizedBackgroundItemLabels.insert(label);
            removeBackgroundItemRow(label);
        }
    } else {
        setStatus("That background item is no longer removable.");
    }
    // Runs after each ending, including a refusal or an item that is no longer removable, since
    // the list shown may be out of date in those cases too.
    scanOrphans();
}

void AppModel::removeBackgroundItemRow(const std::string& label) {
    if (!snapshot()) return;
    std::vector<FileFinding> kept;
    for (const FileFinding& finding : snapshot()->findings) {
        // Both kind and label must match for a row to go; a file of another kind with the same
        // base name stays.
        if (finding.kind != FindingKind::backgroundItem || backgroundItemLabel(finding) != label)
            kept.push_back(finding);
    }
    // Equal sizes mean that no row matched, so the snapshot keeps its id and no change is
    // published.
    if (kept.size() == snapshot()->findings.size()) return;
    // Removing the last row clears the snapshot instead of leaving an empty one on screen.
    if (kept.empty()) {
        snapshot.set(std::nullopt);
        return;
    }
    AnalysisSnapshot shown = *snapshot();
    // The shortened list gets an id of its own: with 3 findings and 1 removed, the 2 left form a
    // new snapshot, not an edit under the old id.
    shown.id = makeUuidString();
    shown.findings = std::move(kept);
    snapshot.set(std::move(shown));
}

}  // namespace corvanta
