/*
 * Decides what the control row shows, enables and explains, without touching any widget. The
 * helpers that take a list of findings reduce it to the counts and the flag that
 * FindingsControlInput has fields for, and findingsControls turns that input into one state per
 * button plus the selection text. The sort functions at the end are independent and only word the
 * sort bar.
 */
#include "app/views/findings/FindingsControls.h"

#include "kit/trash/LeftoverRowText.h"

#include <algorithm>

namespace corvanta {
namespace {

constexpr const char* quitFirst = "Quit the application before selecting files for removal.";

// All three conditions must hold. Of three findings at the wanted confidence, one protected and
// one needing an administrator, only the remaining one counts, giving 1.
std::size_t countTickableAt(const std::vector<FileFinding>& findings, FindingConfidence confidence) {
    return std::size_t(std::count_if(findings.begin(), findings.end(), [confidence](const FileFinding& finding) {
        return finding.confidence == confidence && !finding.isProtectedLocation && !finding.requiresAdministrator();
    }));
}

std::string moveToTrashHelp(std::size_t selectedCount) {
    if (selectedCount == 0) return "Move Selected to Trash: select at least one removable item first.";
    return "Move Selected to Trash: review a confirmation before moving " +
           countLabel(std::int64_t(selectedCount), "selected item") + " to Trash.";
}

}  // namespace

std::size_t safeSelectableCount(const std::vector<FileFinding>& findings) {
    return countTickableAt(findings, FindingConfidence::safeToRemove);
}

std::size_t likelySafeSelectableCount(const std::vector<FileFinding>& findings) {
    return countTickableAt(findings, FindingConfidence::probablyLeftover);
}

// Unlike the two counts, this looks at neither a particular confidence nor the need for an
// administrator itself; it relies on isManuallySelectable() alone. An empty list gives false.
bool hasRemovableFinding(const std::vector<FileFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const FileFinding& finding) { return finding.isManuallySelectable(); });
}

FindingsControls findingsControls(const FindingsControlInput& input) {
    const bool running = input.isApplicationRunning;
    // While the application runs, the quit-first text replaces the usual tooltip, so a disabled
    // selection button says why.
    const auto whileRunning = [running](std::string tooltip) { return running ? std::string(quitFirst) : tooltip; };
    const bool hasSelection = input.selectedCount > 0;
    FindingsControls controls;
    // The values are shown, enabled and tooltip, in that order. A running application disables the
    // button but does not hide it.
    controls.selectSafe = {
        input.safeSelectableCount >= 1, !running,
        whileRunning("Select only high-confidence, user-owned matches; Review and protected items remain unselected.")};
    // Needing a safe count of zero keeps this from appearing beside Select Safe. With 0 safe and 4
    // likely it is shown; with 2 safe and 4 likely only Select Safe is.
    controls.selectLikelySafe = {
        input.safeSelectableCount == 0 && input.likelySafeSelectableCount >= 1, !running,
        whileRunning("Select only the 'Probably Leftover' items - strong-evidence leftovers. 'Review' items stay "
                     "unselected so you can look them over first. Nothing moves until you confirm.")};
    // Stays visible even with nothing to select; it is then disabled but keeps its usual tooltip
    // unless the application is running.
    controls.selectAll = {
        true, !running && input.hasRemovableFinding,
        whileRunning("Select every removable item, including Review-tier matches and administrator-required "
                     "(root-owned, e.g. Mac App Store) apps. Never selects running or system-protected items. You "
                     "still confirm before anything moves, and the confirmation plainly flags any item that needs "
                     "administrator rights.")};
    // Depends only on there being a selection, so it can still be cleared while the application
    // runs or work is under way.
    controls.clear = {true, hasSelection, "Deselect every file without changing anything on disk."};
    controls.reset = {input.showsResetToDefaults, true,
                      "Reset to Defaults: move this app's settings and support files to the Trash so it opens as if "
                      "newly installed. The app itself stays installed. Nothing is permanently deleted; everything is "
                      "recoverable from the Trash."};
    // Work in progress disables the button without changing its tooltip: with 3 selected, the text
    // still speaks of those 3 items.
    controls.moveToTrash = {true, hasSelection && !input.isWorking, moveToTrashHelp(input.selectedCount)};
    controls.selectionCount = std::to_string(input.selectedCount) + " selected";
    return controls;
}

std::string sortMenuTitle(FindingSortKey key) { return "Sort: " + std::string(label(key)); }

std::string sortDirectionSymbol(FindingSortDirection direction) {
    return direction == FindingSortDirection::descending ? "arrow.down" : "arrow.up";
}

// Names the current order first and then the one a click switches to, matching the arrow, which
// shows the current order.
std::string sortDirectionHelp(FindingSortDirection direction) {
    return direction == FindingSortDirection::descending ? "Sorted descending. Click to reverse (ascending)."
                                                         : "Sorted ascending. Click to reverse (descending).";
}

}  // namespace corvanta
