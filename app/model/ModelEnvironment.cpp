/*
 * Fills a ModelEnvironment with the real services of the running process. Later members are built
 * from earlier ones, so the order of assignments matters: the executor, clock and logger come
 * before the sentinel factory, and the bundle path before discovery. The closures capture values
 * or shared pointers, not the local environment, so they stay valid after it is returned.
 */
#include "app/model/ModelEnvironment.h"

#include <unistd.h>

#include "app/model/workers/MountTableVolumeEvents.h"
#include "app/model/workers/TrashSentinel.h"

#include "kit/analysis/AppAnalyzer.h"
#include "kit/analysis/AppDiscoveryService.h"
#include "kit/background-items/BackgroundItemsStore.h"
#include "kit/background-items/LoginScopeIdentity.h"
#include "kit/common/CommandRunner.h"
#include "kit/removal/HelperTrashFolder.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/ApplicationLocation.h"
#include "platform/foundation/DetachedProcess.h"
#include "shared/HelperCallerPolicy.h"
#include "shared/Identifiers.h"

namespace corvanta {

// Leaves helperVersion, terminateApplication, reclaimTrashItems and deleteTrashItems empty;
// calling one before it is set throws std::bad_function_call.
ModelEnvironment ModelEnvironment::production(std::shared_ptr<Executor> executor) {
    ModelEnvironment environment;
    environment.executor = std::move(executor);
    environment.defaults =
        std::make_shared<PlistFileUserDefaults>(PlistFileUserDefaults::preferencesPath(cvAppBundleIdentifier));
    auto runner = std::make_shared<const CommandRunner>();
    environment.commandRunner = runner;
    environment.makeApplication = &AppDiscoveryService::makeApplication;
    // One analyzer serves both steps below; their captured shared pointers keep it alive.
    const auto analyzer = std::make_shared<const AppAnalyzer>(runner);
    environment.analyze = [analyzer](const InstalledApplication& application,
                                     const std::vector<InstalledApplication>& coInstalled) {
        return analyzer->analyze(application, coInstalled);
    };
    // Works from the given identity and URL instead of an InstalledApplication, and passes the
    // peers through signatureEnrichedPeers before the analysis starts.
    environment.reanalyze = [analyzer](const AppIdentity& identity, const FileURL& appURL,
                                       const std::vector<InstalledApplication>& peers) {
        return analyzer->analyze(identity, appURL, {}, analyzer->signatureEnrichedPeers(identity, peers));
    };
    // The qualifier is needed: inside this member function, plain homeFolder names the string
    // member.
    environment.homeFolder = corvanta::homeFolder();
    // Looks the roots up anew on each call, so the answer is not fixed at start.
    environment.trashRoots = [] { return TrashLocator::discoverRoots(); };
    // The parameter was moved from above and is now null, so the member is used from here on.
    environment.volumeEvents = std::make_shared<MountTableVolumeEvents>(environment.executor);
    environment.now = [] { return std::chrono::system_clock::now(); };
    environment.logger = std::make_shared<SyslogLogger>(std::string(cvAppBundleIdentifier));
    // Takes copies of the executor, clock and logger as they are now; replacing those members
    // later does not change the sentinels this factory makes.
    environment.makeTrashSentinel = [executor = environment.executor, now = environment.now,
                                     logger = environment.logger](const FileURL& trashURL,
                                                                  TrashWatching::Report onNewApp) {
        return std::unique_ptr<TrashWatching>(std::make_unique<TrashSentinel>(
            trashURL, std::move(onNewApp), executor, now,
            [logger](const std::string& line) { logger->log("sentinel", line); }));
    };
    const std::string executable = ApplicationLocation::executablePath();
    environment.passwordFree.fullDiskAccessProbe = [] { return true; };
    environment.passwordFree.applicationBundlePath = ApplicationLocation::bundlePath(executable);
    // Copies the bundle path, so it must follow the assignment above.
    environment.discover = [own = environment.passwordFree.applicationBundlePath] {
        return AppDiscoveryService().includingOwnBundle(own).discover();
    };
    environment.passwordFree.relaunchPath = executable;
    environment.passwordFree.processID = ::getpid();
    environment.passwordFree.startDetached = [](const std::vector<std::string>& argv) { return startDetached(argv); };
    // The user is fixed here; a caller that changes environment.user afterwards must replace this
    // check too.
    environment.passwordFree.mayUseHelper = [user = environment.user] { return HelperCallerPolicy::mayUseHelper(user); };
    environment.trash.helperTrash = helperTrashFolder(::geteuid());
    // The login scope is looked up on each load, not once at start.
    environment.trash.loadBackgroundItems = [] {
        return BackgroundItemsStore::loadDetailed(std::string(BackgroundItemsStore::defaultDirectory),
                                                  LoginScopeIdentity::currentUserScopeUUID());
    };
    environment.trash.trashBackgroundItemLeftovers = &BackgroundItemNeutralizer::trashUserLeftovers;
    return environment;
}

}  // namespace corvanta
