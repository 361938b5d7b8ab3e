/*
 * Turns one launch agent off by its label and words the result for the user. neutralize() stores
 * what each launchctl step answered in the outcome, and message() chooses its sentences from those
 * flags alone. A step that fails does not stop the later ones, so the flags can be set in mixed
 * combinations.
 */
#include "kit/background-items/BackgroundItemNeutralizer.h"

#include <unistd.h>

#include "kit/records/LaunchdLabel.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/TrashCan.h"

namespace corvanta {
std::string BackgroundItemNeutralizeOutcome::message() const {
    if (refused) return "Couldn't turn this item off: its identifier is not a valid launchd label.";
    const std::string subject = displayName ? "\"" + *displayName + "\"" : "this item";
    std::string text;
    // An unconfirmed "disable" decides the wording first, even if the job was stopped. "Stopped"
    // is claimed just when the job was loaded and "bootout" succeeded too.
    if (!disabled)
        text = "Tried to turn " + subject + " off, but launchd did not confirm the change.";
    else if (wasRunning && stopped)
        text = "Stopped and turned off " + subject + ", so it can no longer run at login.";
    else
        text = "Turned off " + subject + ", so it can no longer run at login.";
    if (trashedPaths.size() == 1)
        text += " Moved its leftover settings file to the Trash (recoverable).";
    else if (trashedPaths.size() > 1)
        text += " Moved " + std::to_string(trashedPaths.size()) + " leftover files to the Trash (recoverable).";
    return text +
           " macOS keeps a small entry only you can remove, in System Settings > General > Login Items & Extensions.";
}

BackgroundItemNeutralizeOutcome BackgroundItemNeutralizer::neutralize(
    const std::string& label, const std::optional<std::string>& displayName) const {
    BackgroundItemNeutralizeOutcome outcome;
    outcome.label = label;
    outcome.displayName = displayName;
    // The label goes into a launchctl target and into file names below the home folder.
    if (!isLaunchdLabel(label)) {
        outcome.refused = true;
        return outcome;
    }
    // Has to be asked before "bootout", which unloads the job and would make it look as if it had
    // never run.
    outcome.wasRunning = launchd_.service("print", label).status == 0;
    outcome.disabled = launchd_.service("disable", label).status == 0;
    if (outcome.wasRunning) outcome.stopped = launchd_.service("bootout", label).status == 0;
    outcome.trashedPaths = trashLeftovers_(label);
    return outcome;
}

// Uses the label as a file name without checking it, so callers must pass one that
// isLaunchdLabel() accepts, as neutralize() does.
std::vector<std::string> BackgroundItemNeutralizer::trashUserLeftovers(const std::string& label) {
    const std::string home = homeFolder();
    const uid_t uid = ::getuid();
    std::vector<std::string> moved;
    for (const char* folder : {"Library/Preferences", "Library/LaunchAgents"}) {
        const std::string path =
            paths::appendingPathComponent(paths::appendingPathComponent(home, folder), label + ".plist");
        if (pathExists(path) && moveItemToTrash(path, home, uid)) moved.push_back(path);
    }
    return moved;
}

}  // namespace corvanta
