#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "app/model/ModelEnvironment.h"
#include "testing/CapturingLogger.h"
#include "testing/FakeCommandRunner.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/modelkit/FakeServices.h"
#include "tests/app/modelkit/ManualExecutor.h"

namespace corvanta {

// Discovery that answers the list the test keeps; counts the calls.
struct FakeDiscovery {
    std::vector<InstalledApplication> applications;
    int calls = 0;
};

// An analyzer that answers the snapshot the test stored for an application's path, or a snapshot
// without findings; records each analysed application and the peers of each reanalysis.
struct FakeAnalyzer {
    std::map<std::string, AnalysisSnapshot> snapshots;
    std::vector<InstalledApplication> analysed;
    std::vector<std::vector<InstalledApplication>> reanalysisPeers;

    AnalysisSnapshot analyze(const InstalledApplication& application) const;
    AnalysisSnapshot reanalyze(const AppIdentity& identity, const FileURL& appURL) const;
};

// Everything a model needs to run headless: a temporary home holding the stores, in-memory user
// defaults, a fake command runner, a manual executor with its virtual clock, fake discovery and
// analysis, and fakes for the seams. Change the parts, then call makeModel(); the model's steps
// read the fakes when they run, so later changes to the fakes are seen too.
class ModelTestBench {
public:
    ModelTestBench();

    TemporaryFolder home;
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<FakeCommandRunner> commandRunner = std::make_shared<FakeCommandRunner>();
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    std::shared_ptr<FakeAnalyzer> analyzer = std::make_shared<FakeAnalyzer>();
    std::shared_ptr<FakeAdminMover> elevatedMover = std::make_shared<FakeAdminMover>();
    std::shared_ptr<FakeAdminMover> helperMover = std::make_shared<FakeAdminMover>();
    std::shared_ptr<FakeAdminMover> receiptMover = std::make_shared<FakeAdminMover>();
    std::shared_ptr<FakeHelperLifecycle> helperManager = std::make_shared<FakeHelperLifecycle>();
    std::shared_ptr<FakeAgentLifecycle> sentinelAgentManager = std::make_shared<FakeAgentLifecycle>();
    std::shared_ptr<FakeAgentLifecycle> leftoverCheckJob = std::make_shared<FakeAgentLifecycle>();
    std::shared_ptr<FakeLeftoverCheckNotifier> notifier = std::make_shared<FakeLeftoverCheckNotifier>();
    std::shared_ptr<ManualVolumeEvents> volumeEvents = std::make_shared<ManualVolumeEvents>();
    // Every watcher the model made, in order; each pointer is valid while the model holds that watcher.
    std::shared_ptr<std::vector<FakeTrashWatcher*>> trashWatchers = std::make_shared<std::vector<FakeTrashWatcher*>>();
    std::shared_ptr<FakeTrashHelper> trashHelper = std::make_shared<FakeTrashHelper>();
    // The background-item records the turn-off reads (no store by default) and the labels whose
    // leftover files it asked to move.
    std::shared_ptr<BackgroundItemsLoadResult> backgroundItems = std::make_shared<BackgroundItemsLoadResult>(
        BackgroundItemsLoadResult{{}, {BackgroundItemStoreStatus::StoreMissing{}}, {}});
    std::shared_ptr<std::vector<std::string>> trashedLeftoverLabels = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<int> trashScans = std::make_shared<int>(0);  // Trash folder listings the scans asked for
    std::shared_ptr<CapturingLogger> logger = std::make_shared<CapturingLogger>();
    // Full Disk Access granted; a helper that answers the current version; nothing started.
    ModelEnvironment::PasswordFreeServices passwordFree = defaultPasswordFreeServices();

    // "<home>/Library/Application Support/Corvanta", where the stores keep their files.
    std::string supportFolder() const;
    std::string trashFolder() const;  // the home Trash, which the helper acts in

    // Writes the history file the model will load, newest first.
    void storeHistory(const std::vector<UninstallRecord>& newestFirst) const;

    ModelEnvironment environment() const;
    AppModel::Dependencies dependencies() const;
    std::unique_ptr<AppModel> makeModel() const;

    static ModelEnvironment::PasswordFreeServices defaultPasswordFreeServices();
};

// An application record at `path` (a bundle need not exist there).
InstalledApplication fixtureApplication(const std::string& name, const std::string& path,
                                        std::optional<std::string> bundleIdentifier = std::nullopt);

// A bundle on disk in the bench's ~/Applications, identified as "com.example.<name>".
InstalledApplication bundledApplication(const ModelTestBench& bench, const std::string& name);

// A preference file of the user's, written in the bench's home as `name`; a safe finding pinned to
// what is on disk now.
FileFinding userPreferenceFinding(const ModelTestBench& bench, const std::string& name, std::string id);

}  // namespace corvanta
