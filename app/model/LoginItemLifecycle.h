#pragma once

#include <string>

#include "app/model/HelperReadiness.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// Why the service manager did not register or unregister a job, as a sentence for the user.
// `cancelled` is set when the user dismissed the administrator prompt that the change needed.
struct ServiceManagementError {
    std::string description;
    bool cancelled = false;
    friend bool operator==(const ServiceManagementError&, const ServiceManagementError&) = default;
};

// One job of the application known to the service manager: the privileged helper daemon or a
// per-user login agent. Calls are synchronous and may block for an administrator prompt.
class LoginItemLifecycle {
public:
    virtual ~LoginItemLifecycle() = default;

    // Read without side effects.
    virtual ServiceStatus status() const = 0;
    // Registers once, never retrying or waiting; on success the status read afterwards, mapped.
    virtual Result<HelperReadiness, ServiceManagementError> registerService() = 0;
    virtual Result<Done, ServiceManagementError> unregister() = 0;
};

// The helper daemon and the login agents offer the same three calls.
using HelperLifecycle = LoginItemLifecycle;
using BackgroundAgentLifecycle = LoginItemLifecycle;

}  // namespace corvanta
