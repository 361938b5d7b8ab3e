#pragma once

#include <string>

#include "kit/removal/PrivilegedRemovalError.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// Runs one shell command line as root after at most one authorization prompt.
// Fails with userCancelled when the user dismissed the prompt; other failures carry any message.
class PrivilegedShellRunning {
public:
    virtual ~PrivilegedShellRunning() = default;
    virtual Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string& command) = 0;
};

}  // namespace corvanta
