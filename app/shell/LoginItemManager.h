#pragma once

#include "app/model/LoginItemLifecycle.h"
#include "app/shell/SystemdRegistrar.h"

namespace corvanta {

// One of the application's jobs behind the model's lifecycle seam: registration through the
// service manager, with the status after a registration mapped to a readiness.
class LoginItemManager final : public LoginItemLifecycle {
public:
    explicit LoginItemManager(SystemdRegistrar service) : service(std::move(service)) {}

    ServiceStatus status() const override { return service.status(); }
    Result<HelperReadiness, ServiceManagementError> registerService() override;
    Result<Done, ServiceManagementError> unregister() override { return service.unregisterJob(); }

    const SystemdRegistrar service;
};

// The privileged helper daemon's job: system units, changed through the administrator prompt.
namespace PrivilegedHelperManager {
LoginItemManager& shared();
}

// The login agents' jobs: user units.
namespace SentinelAgentManager {
LoginItemManager& shared();         // the Trash sentinel ("Watch while closed")
LoginItemManager& leftoverCheck();  // the weekly leftover check
}  // namespace SentinelAgentManager

}  // namespace corvanta
