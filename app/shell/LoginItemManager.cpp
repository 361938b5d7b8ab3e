/*
 * Connects the application's jobs to the service manager. Registration lets the registrar do the
 * work, then reads the status back and turns it into a readiness. The user jobs run their commands
 * through one shared runner, while the helper's system job goes through an administrator runner
 * built on top of that same runner.
 */
#include "app/shell/LoginItemManager.h"

#include "app/shell/AppleScriptAdministratorRunner.h"
#include "app/shell/ApplicationLocation.h"
#include "app/shell/LoginItemJobs.h"
#include "kit/analysis/CommandRunner.h"

namespace corvanta {
namespace {

const CommandRunner& commands() {
    static const CommandRunner runner;
    return runner;
}

std::string bundlePath() { return ApplicationLocation::bundlePath(ApplicationLocation::executablePath()); }

}  // namespace

Result<HelperReadiness, ServiceManagementError> LoginItemManager::registerService() {
    // A failed registration returns its error before the status is read, so a readiness is only
    // reported for a registration the registrar accepted.
    if (auto registered = service.registerJob(); !registered) return fail(registered.error());
    return readinessFor(service.status());
}

// Each manager is made on first use and lives for the process.
LoginItemManager& PrivilegedHelperManager::shared() {
    // Made before the manager that uses it; statics are destroyed in reverse order, so it also
    // outlasts that manager at exit.
    static AppleScriptAdministratorRunner administrator(commands());
    static LoginItemManager manager(SystemdRegistrar::systemJob(LoginItemJobs::helper(bundlePath()),
                                                                SystemdRegistrar::systemUnitFolder, administrator));
    return manager;
}

LoginItemManager& SentinelAgentManager::shared() {
    static LoginItemManager manager(
        SystemdRegistrar::userJob(LoginItemJobs::sentinel(bundlePath()), SystemdRegistrar::userUnitFolder(), commands()));
    return manager;
}

LoginItemManager& SentinelAgentManager::leftoverCheck() {
    static LoginItemManager manager(SystemdRegistrar::userJob(LoginItemJobs::leftoverCheck(ApplicationLocation::executablePath()),
                                                              SystemdRegistrar::userUnitFolder(), commands()));
    return manager;
}

}  // namespace corvanta
