/*
 * Wires an AppModel to the bench's fakes and to real stores under the temporary home. `makeModel`
 * joins two halves: `environment` supplies the closures the model calls while it runs, and
 * `dependencies` supplies the movers, login items and stores it is built with. The closures share
 * the fakes with the bench through shared pointers, so a test can change an answer or read a
 * recorded call after the model exists. The free functions at the end arrange applications and
 * findings, some of them with real files on disk.
 */
#include "tests/app/modelkit/ModelTestBench.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "kit/analysis/AppDiscoveryService.h"
#include "kit/removal/FileManagerTrashMover.h"
#include "testing/BundleBuilder.h"

namespace corvanta {

AnalysisSnapshot FakeAnalyzer::analyze(const InstalledApplication& application) const {
    // A snapshot stored under the exact path wins. Otherwise the id is made from the name, as
    // "SNAPSHOT-Notes" here and "REANALYSIS-Notes" in `reanalyze`, so a test can tell which of the
    // two produced it.
    if (auto found = snapshots.find(application.url.path); found != snapshots.end()) return found->second;
    AnalysisSnapshot snapshot;
    snapshot.id = "SNAPSHOT-" + application.name;
    snapshot.appURL = application.url;
    snapshot.identity = application.basicIdentity();
    return snapshot;
}

AnalysisSnapshot FakeAnalyzer::reanalyze(const AppIdentity& identity, const FileURL& appURL) const {
    // Looks in the same map as `analyze`, so one stored snapshot answers both until the test
    // replaces it.
    if (auto found = snapshots.find(appURL.path); found != snapshots.end()) return found->second;
    AnalysisSnapshot snapshot;
    snapshot.id = "REANALYSIS-" + identity.name;
    snapshot.appURL = appURL;
    snapshot.identity = identity;
    return snapshot;
}

// The Trash folder is made at once, so that it is there when `environment` resolves its real path
// and when the trash roots are listed.
ModelTestBench::ModelTestBench() { std::filesystem::create_directories(trashFolder()); }

std::string ModelTestBench::supportFolder() const { return home.path() + "/Library/Application Support/Corvanta"; }

std::string ModelTestBench::trashFolder() const { return home.path() + "/.Trash"; }

void ModelTestBench::storeHistory(const std::vector<UninstallRecord>& newestFirst) const {
    HistoryStore store(FileURL::file(supportFolder() + "/history.json"));
    // Goes through the list backwards, so the newest record is appended last: for {C, B, A} the
    // order is A, B, C. The store is closed over the same path that `dependencies` gives the
    // model, so call this before the model loads its history.
    for (auto record = newestFirst.rbegin(); record != newestFirst.rend(); ++record) (void)store.append(*record);
}

ModelEnvironment ModelTestBench::environment() const {
    ModelEnvironment environment;
    environment.executor = executor;
    environment.defaults = defaults;
    environment.commandRunner = commandRunner;
    // Captures a copy of the shared pointer, not the bench, so the closure stays valid by itself
    // and reads the application list at the time of each call. The closures below do the same with
    // their fakes.
    environment.discover = [discovery = discovery] {
        ++discovery->calls;
        return discovery->applications;
    };
    environment.makeApplication = [](const FileURL& url) { return AppDiscoveryService::makeApplication(url); };
    environment.analyze = [analyzer = analyzer](const InstalledApplication& application,
                                                const std::vector<InstalledApplication>&) {
        analyzer->analysed.push_back(application);
        return analyzer->analyze(application);
    };
    environment.reanalyze = [analyzer = analyzer](const AppIdentity& identity, const FileURL& appURL,
                                                  const std::vector<InstalledApplication>& peers) {
        analyzer->reanalysisPeers.push_back(peers);
        return analyzer->reanalyze(identity, appURL);
    };
    environment.homeFolder = home.path();
    // The home path is copied as a string, while the counter is shared, so each listing shows up
    // in the bench's `trashScans`.
    environment.trashRoots = [home = home.path(), scans = trashScans] {
        ++*scans;
        return TrashLocator::discoverRoots(home, {}, ::getuid());
    };
    environment.volumeEvents = volumeEvents;
    environment.makeTrashSentinel = [watchers = trashWatchers](const FileURL& trashURL, TrashWatching::Report report) {
        auto watcher = std::make_unique<FakeTrashWatcher>(trashURL, std::move(report));
        // The raw pointer is noted before ownership goes to the model. Entries are not removed
        // when a watcher is destroyed, so a test must not follow a pointer whose watcher the model
        // has let go.
        watchers->push_back(watcher.get());
        return std::unique_ptr<TrashWatching>(std::move(watcher));
    };
    environment.now = [executor = executor] { return executor->now(); };
    environment.trash.reclaimTrashItems = [helper = trashHelper](const std::vector<std::string>& names) {
        // Recorded before the answer is read, so a call counts even when the answer is empty and
        // stands for a failed call.
        helper->reclaimCalls.push_back(names);
        return helper->reclaimAnswer;
    };
    environment.trash.deleteTrashItems = [helper = trashHelper](const std::vector<std::string>& names, bool force) {
        helper->deleteCalls.emplace_back(names, force);
        return helper->deleteAnswer;
    };
    environment.trash.helperTrash = TrashLocator::resolvedRealPath(trashFolder());
    environment.trash.loadBackgroundItems = [items = backgroundItems] { return *items; };
    environment.trash.trashBackgroundItemLeftovers = [labels = trashedLeftoverLabels](const std::string& label) {
        labels->push_back(label);
        return std::vector<std::string>{};
    };
    environment.logger = logger;
    // Copied as it stands now, unlike the shared fakes: a later change to the bench's
    // `passwordFree` does not reach a model already made.
    environment.passwordFree = passwordFree;
    return environment;
}

// Each call builds new stores over the same files, so two models made from one bench find each
// other's saved state on disk. The movers, login items and notifier are shared objects as well.
AppModel::Dependencies ModelTestBench::dependencies() const {
    TrashService trashService;
    // This mover is not a fake: ordinary removals work on the files under the temporary home,
    // while the three movers below only record their batches.
    trashService.mover = std::make_shared<FileManagerTrashMover>(home.path(), ::getuid());
    trashService.trashDirectory = FileURL::directory(trashFolder());
    trashService.trashFolders = [home = home.path()] {
        std::vector<std::string> folders;
        for (auto& root : TrashLocator::discoverRoots(home, {}, ::getuid())) folders.push_back(std::move(root.path));
        return folders;
    };
    const std::string folder = supportFolder();
    return AppModel::Dependencies{
        .removalRunner = RemovalRunner{trashService, BackgroundServiceController(*commandRunner)},
        .elevatedMover = elevatedMover,
        .helperMover = helperMover,
        .receiptMover = receiptMover,
        .helperManager = helperManager,
        .sentinelAgentManager = sentinelAgentManager,
        .sentinelSharedStore = SentinelSharedStore(FileURL::file(folder + "/sentinel-shared.json")),
        .historyURL = FileURL::file(folder + "/history.json"),
        .leftoverCheckJob = leftoverCheckJob,
        .leftoverCheckStore = LeftoverCheckStore(FileURL::file(folder + "/leftover-check.json")),
        .leftoverCheckNotifier = notifier,
    };
}

ModelEnvironment::PasswordFreeServices ModelTestBench::defaultPasswordFreeServices() {
    // Starting a detached process answers ENOENT and ending the application does nothing, so the
    // test process itself carries on. A test that needs another course replaces single members of
    // `passwordFree`.
    return {.fullDiskAccessProbe = [] { return true; },
            .helperVersion = []() -> Result<std::string, PrivilegedRemovalError> { return std::string("4"); },
            .macOSMajorVersion = std::nullopt,
            .applicationBundlePath = "/Applications/Corvanta.app",
            .relaunchPath = "/Applications/Corvanta.app/Contents/MacOS/Corvanta",
            .processID = 4321,
            .startDetached = [](const std::vector<std::string>&) -> Result<Done, Errno> { return fail(Errno{ENOENT}); },
            .terminateApplication = [] {},
            .mayUseHelper = [] { return true; }};
}

std::unique_ptr<AppModel> ModelTestBench::makeModel() const {
    return std::make_unique<AppModel>(dependencies(), environment());
}

InstalledApplication fixtureApplication(const std::string& name, const std::string& path,
                                        std::optional<std::string> bundleIdentifier) {
    InstalledApplication application;
    application.url = FileURL::directory(path);
    application.name = name;
    application.bundleIdentifier = std::move(bundleIdentifier);
    // The closing slash matters: "/System/Applications/Chess.app" counts as a system application,
    // "/Systems/Chess.app" does not.
    application.isSystemApplication = path.starts_with("/System/");
    return application;
}

InstalledApplication bundledApplication(const ModelTestBench& bench, const std::string& name) {
    // The record takes the path that `build` returns, so it points at the bundle just written.
    const std::string path =
        BundleBuilder(bench.home.path() + "/Applications/" + name + ".app").identifier("com.example." + name).build();
    return fixtureApplication(name, path, "com.example." + name);
}

FileFinding userPreferenceFinding(const ModelTestBench& bench, const std::string& name, std::string id) {
    const std::string folder = bench.home.path() + "/Library/Preferences";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before its identity is taken below.
    std::ofstream(folder + "/" + name) << "data";
    FileFinding finding;
    finding.id = std::move(id);
    finding.url = FileURL::file(folder + "/" + name);
    finding.kind = FindingKind::preference;
    finding.confidence = FindingConfidence::safeToRemove;
    // Must follow the write, since it describes the file as it is on disk; writing the file anew
    // afterwards can leave the finding with an identity that no longer matches.
    finding.diskIdentity = DiskIdentity::current(finding.url);
    return finding;
}

}  // namespace corvanta
