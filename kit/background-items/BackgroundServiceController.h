#pragma once

#include <string>
#include <vector>

#include "kit/records/BackgroundServiceOperation.h"
#include "kit/common/CommandRunning.h"
#include "kit/background-items/UserLaunchdDomain.h"

namespace corvanta {

// Looks up and pauses launchd jobs in the current user's GUI domain through /bin/launchctl.
// Labels that are not launchd labels, and the system's own ("com.apple." in any case), are
// dropped before anything runs: they get no command and no operation.
class BackgroundServiceController {
public:
    // The runner must outlive the controller.
    explicit BackgroundServiceController(const CommandRunning& runner);

    // The labels that "print" knows, in input order.
    std::vector<std::string> registeredUserServices(const std::vector<std::string>& labels) const;
    // For each label in input order: "print", and when it is registered "bootout" then "disable".
    std::vector<BackgroundServiceOperation> pauseRegisteredUserServices(const std::vector<std::string>& labels) const;

private:
    UserLaunchdDomain launchd_;
};

}  // namespace corvanta
