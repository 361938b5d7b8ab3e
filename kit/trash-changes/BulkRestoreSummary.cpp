/*
 * Turns put-back outcomes into sentences for the user. A single outcome gets its own detailed
 * sentence; several are counted as restored, failed and renamed and reported together. An item
 * whose Trash copy could not be removed counts as restored throughout, because it did reach its
 * destination.
 */
#include "kit/trash-changes/BulkRestoreSummary.h"

#include <strings.h>

#include <algorithm>

#include "platform/foundation/FileURL.h"

namespace corvanta {
namespace {

using Kind = RestoreOutcome::Kind;

std::string quoted(const std::string& name) { return "'" + name + "'"; }

// Has no default case, so a compiler can warn when a new rejection has no sentence; the empty
// string covers values outside the enumeration.
std::string rejectionSentence(RestoreRejection rejection, const std::string& name) {
    const std::string cannot = "Can't put back " + quoted(name) + ": ";
    switch (rejection) {
        case RestoreRejection::sourceNotInTrash: return quoted(name) + " is no longer in the Trash.";
        case RestoreRejection::destinationUntrusted: return cannot + "its original location is not a safe destination.";
        case RestoreRejection::restoreIntoTrash: return cannot + "its original location is inside the Trash.";
        case RestoreRejection::destParentMissing: return cannot + "its original folder no longer exists.";
        case RestoreRejection::destParentNotDir:
        case RestoreRejection::destParentSymlink: return cannot + "its original folder is invalid.";
        case RestoreRejection::destNotWritable: return cannot + "its original folder is not writable.";
        case RestoreRejection::noFreeName: return cannot + "too many name collisions at the destination.";
    }
    return {};
}

// Adds "s" for every count but 1: 0 gives "0 items", 1 gives "1 item".
std::string counted(int count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Renamed on the way back: the Trash name may differ from the original without any renaming.
bool cameBackRenamed(const RestoreOutcome& outcome) {
    // Compares with the original name, not the Trash name: "notes 2.txt" in the Trash that returns
    // as "notes.txt" was not renamed if "notes.txt" was its original name.
    return paths::lastPathComponent(outcome.to) != outcome.originalName;
}

// Tests for a restored outcome first, so an item that failed never adds to the renamed count.
bool wasRenamed(const NamedRestoreOutcome& pair) {
    return BulkRestoreSummary::isRestored(pair.second) && cameBackRenamed(pair.second);
}

// Starts with a space because it is appended to a finished sentence, and is empty when there is
// nothing to add.
std::string renamedClause(int renamed) {
    if (renamed == 0) return "";
    if (renamed == 1) return " 1 was renamed because an item with the same name was already there.";
    return " " + std::to_string(renamed) + " were renamed because items with the same names were already there.";
}

}  // namespace

std::string BulkRestoreSummary::single(const RestoreOutcome& outcome, const std::string& name) {
    const std::string parent = paths::deletingLastPathComponent(outcome.to);
    const std::string finalName = paths::lastPathComponent(outcome.to);
    switch (outcome.kind) {
        case Kind::restored:
            if (!cameBackRenamed(outcome)) return "Put " + quoted(name) + " back to " + parent + ".";
            return "Put " + quoted(name) + " back to " + parent + " as " + quoted(finalName) +
                   ", because an item with that name was already there.";
        case Kind::sourceRemoveFailed:
            return "Put " + quoted(name) + " back to " + parent + ", but a copy still remains in the Trash.";
        case Kind::copyFailed: return "Couldn't copy " + quoted(name) + " to its original location. Nothing was removed.";
        // The note is placed in the middle of a sentence and the full stop is added here, so notes
        // should carry none: "system-owned" gives "Couldn't put back 'x': system-owned."
        case Kind::failed: return "Couldn't put back " + quoted(name) + ": " + outcome.note + ".";
        case Kind::sourceGone: return rejectionSentence(RestoreRejection::sourceNotInTrash, name);
        case Kind::rejected: return rejectionSentence(outcome.rejection, name);
        case Kind::destTaken:
            return "Can't put back " + quoted(name) + ": a file with that name was just created at the destination.";
    }
    return {};
}

bool BulkRestoreSummary::isRestored(const RestoreOutcome& outcome) {
    return outcome.kind == Kind::restored || outcome.kind == Kind::sourceRemoveFailed;
}

bool BulkRestoreSummary::restoredAnApplication(const std::vector<NamedRestoreOutcome>& outcomes) {
    return std::any_of(outcomes.begin(), outcomes.end(), [](const NamedRestoreOutcome& pair) {
        // The extension is compared without regard to case, so "Tool.APP" counts as well. Items
        // that did not come back are ignored.
        return isRestored(pair.second) && ::strcasecmp(paths::pathExtension(pair.second.to).c_str(), "app") == 0;
    });
}

std::string BulkRestoreSummary::message(const std::vector<NamedRestoreOutcome>& outcomes) {
    // Example: five outcomes, three restored and one of those under a new name, give "Put back 3
    // items, 2 could not be restored and remain in the Trash." followed by the clause for 1
    // renamed item.
    const int total = static_cast<int>(outcomes.size());
    if (total == 1) return single(outcomes.front().second, outcomes.front().first);
    const int restored = static_cast<int>(
        std::count_if(outcomes.begin(), outcomes.end(), [](const auto& pair) { return isRestored(pair.second); }));
    const int failed = total - restored;
    const int renamed = static_cast<int>(std::count_if(outcomes.begin(), outcomes.end(), wasRenamed));
    // An empty list also ends here, as 0 restored equals 0 in total.
    if (restored == total) return "Put back " + std::to_string(total) + " items." + renamedClause(renamed);
    if (restored == 0) return "Couldn't put back " + counted(failed, "item") + ". They remain in the Trash.";
    return "Put back " + counted(restored, "item") + ", " + std::to_string(failed) +
           " could not be restored and remain in the Trash." + renamedClause(renamed);
}

}  // namespace corvanta
