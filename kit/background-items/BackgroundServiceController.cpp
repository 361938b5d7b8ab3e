/*
 * Asks launchd about labelled jobs through launchd_ and stops the registered ones, judging each
 * command by its exit status. Both public methods put labels through isControllable first. Pausing
 * returns an operation for each label that passes, registered or not, so callers must look at
 * wasRegistered and paused.
 */
#include "kit/background-items/BackgroundServiceController.h"

#include <unistd.h>

#include "kit/records/LaunchdLabel.h"
#include "platform/foundation/Uuid.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// Lower-casing first catches spellings such as "COM.Apple.x". The closing dot keeps
// "com.applesauce.x" out of the match.
bool isSystemLabel(const std::string& label) { return text::lowercased(label).starts_with("com.apple."); }

bool isControllable(const std::string& label) { return isLaunchdLabel(label) && !isSystemLabel(label); }

}  // namespace

BackgroundServiceController::BackgroundServiceController(const CommandRunning& runner)
    : launchd_(runner, ::getuid()) {}

std::vector<std::string> BackgroundServiceController::registeredUserServices(const std::vector<std::string>& labels) const {
    std::vector<std::string> registered;
    for (const std::string& label : labels)
        if (isControllable(label) && launchd_.service("print", label).status == 0) registered.push_back(label);
    return registered;
}

std::vector<BackgroundServiceOperation> BackgroundServiceController::pauseRegisteredUserServices(
    const std::vector<std::string>& labels) const {
    std::vector<BackgroundServiceOperation> operations;
    for (const std::string& label : labels) {
        if (!isControllable(label)) continue;
        // Registration is read before bootout, which removes the job from the domain.
        // BackgroundServiceRestorer later selects jobs by this flag.
        BackgroundServiceOperation operation{.id = makeUuidString(),
                                             .serviceIdentifier = label,
                                             .wasRegistered = launchd_.service("print", label).status == 0,
                                             .paused = false,
                                             .errorDescription = std::nullopt};
        if (operation.wasRegistered) {
            // bootout unloads the job now, while disable keeps launchd from loading it again
            // later.
            const CommandResult bootout = launchd_.service("bootout", label);
            (void)launchd_.service("disable", label);  // its outcome does not change what was paused
            operation.paused = bootout.status == 0;
            // The command's own output is preferred as the error; the exit status stands in when
            // there was none.
            if (!operation.paused)
                operation.errorDescription = !bootout.output.empty() ? bootout.output
                                                                     : "launchctl exited with status " +
                                                                           std::to_string(bootout.status) + ".";
        }
        operations.push_back(std::move(operation));
    }
    return operations;
}

}  // namespace corvanta
