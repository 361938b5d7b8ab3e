#include "app/model/ModelEnvironment.h"

#include "app/model/MountTableVolumeEvents.h"

#include "kit/analysis/AppAnalyzer.h"
#include "kit/analysis/AppDiscoveryService.h"
#include "kit/analysis/CommandRunner.h"
#include "shared/Identifiers.h"

namespace corvanta {

ModelEnvironment ModelEnvironment::production(std::shared_ptr<Executor> executor) {
    ModelEnvironment environment;
    environment.executor = std::move(executor);
    environment.defaults =
        std::make_shared<PlistFileUserDefaults>(PlistFileUserDefaults::preferencesPath(cvAppBundleIdentifier));
    auto runner = std::make_shared<const CommandRunner>();
    environment.commandRunner = runner;
    environment.discover = [] { return AppDiscoveryService().discover(); };
    environment.makeApplication = &AppDiscoveryService::makeApplication;
    environment.analyze = [analyzer = std::make_shared<const AppAnalyzer>(runner)](
                              const InstalledApplication& application,
                              const std::vector<InstalledApplication>& coInstalled) {
        return analyzer->analyze(application, coInstalled);
    };
    environment.volumeEvents = std::make_shared<MountTableVolumeEvents>(environment.executor);
    environment.now = [] { return std::chrono::system_clock::now(); };
    return environment;
}

}  // namespace corvanta
