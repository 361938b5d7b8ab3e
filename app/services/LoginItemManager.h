#pragma once

#include <memory>

#include "app/model/LoginItemLifecycle.h"
#include "app/services/SystemdRegistrar.h"

namespace corvanta {

// One of the application's jobs behind the model's lifecycle seam: registration through the
// service manager, with the status after a registration mapped to a readiness.
template <typename Lifecycle>
class SystemdLoginItem : public Lifecycle {
public:
    explicit SystemdLoginItem(SystemdRegistrar service) : service(std::move(service)) {}

    LoginItemStatus status() const override { return service.status(); }
    Result<HelperReadiness, LoginItemError> registerService() override {
        if (auto registered = service.registerJob(); !registered) return fail(registered.error());
        return readiness(service.status());
    }
    Result<Done, LoginItemError> unregisterService() override { return service.unregisterJob(); }

    const SystemdRegistrar service;
};

// The privileged helper daemon's job: system units, changed through the administrator prompt.
class PrivilegedHelperManager final : public SystemdLoginItem<HelperLifecycle> {
public:
    using SystemdLoginItem::SystemdLoginItem;
    // Made on first use; lives for the process.
    static const std::shared_ptr<PrivilegedHelperManager>& shared();

    Result<HelperReadiness, LoginItemError> reregisterService() override {
        if (auto registered = service.reregisterJob(); !registered) return fail(registered.error());
        return readiness(service.status());
    }
};

// A login agent's job: user units.
class SentinelAgentManager final : public SystemdLoginItem<BackgroundAgentLifecycle> {
public:
    using SystemdLoginItem::SystemdLoginItem;
    // The Trash sentinel ("Watch while closed") and the weekly leftover check; each made on first
    // use, living for the process.
    static const std::shared_ptr<SentinelAgentManager>& shared();
    static const std::shared_ptr<SentinelAgentManager>& leftoverCheck();
};

}  // namespace corvanta
