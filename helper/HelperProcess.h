#pragma once

#include <chrono>
#include <string>

#include "platform/foundation/SerialQueue.h"
#include "platform/xpc/SocketActivation.h"

namespace corvanta {

struct HelperProcessSettings {
    // The only executable whose processes may use the helper; empty when none was named.
    std::string trustedClientExecutable;
    // Consulted only for the socket-activation variables.
    EnvironmentReader environment;
    SerialQueue::Duration idle = std::chrono::seconds(30);
};

// The trusted client named by the helper's arguments: exactly the option and one path; else empty.
std::string trustedClientArgument(int argc, const char* const* argv);

// The helper's life: the start checks (refusing with one line on standard error and status 1),
// then one HelperService per connection on the socket handed over by the service manager, until
// nobody has used it for `idle`. A connection is served only when its peer runs the trusted client
// and its user may use the helper (HelperCallerPolicy); any other is closed without a reply.
// Returns the exit status.
int runHelperProcess(const HelperProcessSettings& settings);

}  // namespace corvanta
