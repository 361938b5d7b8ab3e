#pragma once

#include <functional>
#include <string>

#include "kit/removal/PrivilegedRemovalError.h"
#include "platform/foundation/ProcessStamp.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// Runs one shell command line as root after at most one authorization prompt.
// Fails with userCancelled when the user dismissed the prompt; other failures carry any message.
class PrivilegedShellRunning {
public:
    // The process that prompts and then runs the command, told before it is waited for; it
    // outlives a killed caller, so whoever judges the command's work afterwards must know it.
    using Started = std::function<void(const ProcessStamp&)>;

    virtual ~PrivilegedShellRunning() = default;
    virtual Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string& command,
                                                                    const Started& started = {}) = 0;
};

}  // namespace corvanta
