#pragma once

#include <string>

#include "app/model/HelperReadiness.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// Why the system refused to register or unregister a login item; its description, unchanged.
// `cancelled` is set when the user dismissed the administrator prompt that the change needed;
// `unregistered` when registering again removed the old registration and then failed to register.
struct LoginItemError {
    std::string description;
    bool cancelled = false;
    bool unregistered = false;
    friend bool operator==(const LoginItemError&, const LoginItemError&) = default;
};

// A login item that the system starts: its status, registration and unregistration. Called on
// the main thread; each call is short and blocks.
class LoginItemLifecycle {
public:
    virtual ~LoginItemLifecycle() = default;

    // Reads the status without side effects.
    virtual LoginItemStatus status() const = 0;
    // Registers, then answers the readiness of the status read afterwards.
    virtual Result<HelperReadiness, LoginItemError> registerService() = 0;
    virtual Result<Done, LoginItemError> unregisterService() = 0;
};

// The privileged helper daemon's login item.
class HelperLifecycle : public LoginItemLifecycle {
public:
    // Unregisters and registers again as one change (one administrator prompt), then answers the
    // readiness of the status read afterwards. A failure says whether it left it unregistered.
    virtual Result<HelperReadiness, LoginItemError> reregisterService() = 0;
};

// A per-user agent's login item: the Trash sentinel agent or the weekly leftover check.
class BackgroundAgentLifecycle : public LoginItemLifecycle {};

}  // namespace corvanta
