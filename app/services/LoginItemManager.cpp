/*
 * Makes the process-wide manager of each job on first use, by joining a job description, a unit
 * folder and a way to run commands into a registrar. The helper's job goes to the system folder
 * through the administrator runner; the two agents go to the user's folder through the plain
 * runner.
 */
#include "app/services/LoginItemManager.h"

#include "app/services/AppleScriptAdministratorRunner.h"
#include "platform/foundation/ApplicationLocation.h"
#include "app/services/LoginItemJobs.h"
#include "kit/common/CommandRunner.h"

namespace corvanta {
namespace {

// A function static, so it exists before whichever manager is asked for first.
const CommandRunner& commands() {
    static const CommandRunner runner;
    return runner;
}

std::string bundlePath() { return ApplicationLocation::bundlePath(ApplicationLocation::executablePath()); }

}  // namespace

const std::shared_ptr<PrivilegedHelperManager>& PrivilegedHelperManager::shared() {
    // Declared before the manager because the manager's registrar is built with it; statics are
    // destroyed in reverse order, so it also outlives that static pointer.
    static AppleScriptAdministratorRunner administrator(commands());
    static const auto manager = std::make_shared<PrivilegedHelperManager>(
        SystemdRegistrar::systemJob(LoginItemJobs::helper(bundlePath(), ApplicationLocation::executablePath()),
                                    SystemdRegistrar::systemUnitFolder, administrator));
    return manager;
}

const std::shared_ptr<SentinelAgentManager>& SentinelAgentManager::shared() {
    static const auto manager = std::make_shared<SentinelAgentManager>(
        SystemdRegistrar::userJob(LoginItemJobs::sentinel(bundlePath()), SystemdRegistrar::userUnitFolder(), commands()));
    return manager;
}

const std::shared_ptr<SentinelAgentManager>& SentinelAgentManager::leftoverCheck() {
    static const auto manager = std::make_shared<SentinelAgentManager>(SystemdRegistrar::userJob(
        LoginItemJobs::leftoverCheck(ApplicationLocation::executablePath()), SystemdRegistrar::userUnitFolder(), commands()));
    return manager;
}

}  // namespace corvanta
