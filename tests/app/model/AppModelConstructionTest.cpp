/*
 * Checks what AppModel sets up while it is built and what follows once its queued work has run.
 * The bench's executor holds detached work until `runUntilIdle()`, so assertions placed before
 * that call see only what the constructor did itself, and those after it see loaded and discovered
 * results. Whatever a test prepares in the defaults, the shared store or the support folder is put
 * there before the model is made. The later tests cover the model's lifetime: the shared pointer,
 * work that outlives the model, and the volume observer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/leftover-check/LeftoverCheckPreference.h"
#include "shared/AgentPreference.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

// The parent folders are made first because an ofstream creates a file but no directories. The
// stream is a temporary, so it is flushed and closed when the statement ends and the contents can
// be read on return.
void writeFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << contents;
}

TEST(AppModelConstructionTest, WithoutUserDefaultsAllSwitchesAreOffAndDiscoveryIsUnderWay) {
    ModelTestBench bench;
    auto model = bench.makeModel();

    EXPECT_FALSE(model->showDeveloperFiles());
    EXPECT_FALSE(model->sentinelEnabled());
    EXPECT_FALSE(model->agentEnabled());
    EXPECT_FALSE(model->leftoverCheckEnabled());
    EXPECT_TRUE(bench.trashWatchers->empty());
    EXPECT_EQ(AppModelTestAccess::trashSentinel(*model), nullptr);
    // Already true although the executor has not run anything: the constructor marks the model as
    // working when it queues the discovery, not when the discovery starts.
    EXPECT_TRUE(model->isWorking());
    EXPECT_EQ(model->statusMessage(), "Discovering installed applications…");
    // The history's load, the shared sentinel state's and the discovery.
    EXPECT_EQ(bench.executor->detachedPriorities(),
              (std::vector<TaskPriority>{TaskPriority::userInitiated, TaskPriority::utility, TaskPriority::userInitiated}));
    EXPECT_EQ(model->leftovers(), LeftoversScanState::notScanned());
    EXPECT_EQ(model->selectedSection(), AppModel::Section::applications);
    EXPECT_EQ(model->helperReadiness(), HelperReadiness::unavailable);
    // 0.75 seconds to settle and 20 seconds for the follow-up. The second figure does not fit in
    // 32 bits, so the type behind it has to stay 64 bits wide.
    EXPECT_EQ(model->settleNanoseconds(), 750'000'000u);
    EXPECT_EQ(model->followUpNanoseconds(), 20'000'000'000u);
}

TEST(AppModelConstructionTest, TheSwitchesComeFromTheUserDefaults) {
    ModelTestBench bench;
    bench.defaults->setBool(AppModel::showDeveloperFilesKey, true);
    bench.defaults->setBool(AppModel::sentinelEnabledKey, true);
    ASSERT_TRUE(AgentPreference::setEnabled(true, *bench.defaults));
    ASSERT_TRUE(LeftoverCheckPreference::setEnabled(true, *bench.defaults));

    // The executor is never run in this test, so all four switches must be read synchronously
    // during construction.
    auto model = bench.makeModel();

    EXPECT_TRUE(model->showDeveloperFiles());
    EXPECT_TRUE(model->sentinelEnabled());
    EXPECT_TRUE(model->agentEnabled());
    EXPECT_TRUE(model->leftoverCheckEnabled());
}

TEST(AppModelConstructionTest, TheSharedSentinelStateIsLoadedOnce) {
    ModelTestBench bench;
    SentinelSharedState state;
    state.selfMoves.push_back({"/Applications/Old.app", "Old.app", ManualExecutor::startDate()});
    state.recentlyOfferedBundleIDs = {"com.example.one", "com.example.two"};
    // The callback replaces the whole stored state instead of adding to it, so the comparisons
    // below can expect exactly these entries.
    ASSERT_TRUE(bench.dependencies().sentinelSharedStore.mutate([&](SentinelSharedState& stored) { stored = state; }));

    auto model = bench.makeModel();
    bench.executor->runUntilIdle();

    EXPECT_EQ(AppModelTestAccess::selfMovedApps(*model), state.selfMoves);
    EXPECT_EQ(AppModelTestAccess::recentlyOfferedBundleIDs(*model), state.recentlyOfferedBundleIDs);
}

TEST(AppModelConstructionTest, ACorruptSharedSentinelStateLeavesBothListsEmpty) {
    ModelTestBench bench;
    // The JSON breaks off inside the `selfMoves` array, so parsing fails as a whole and not just
    // for one entry.
    writeFile(bench.supportFolder() + "/sentinel-shared.json", "{\"schemaVersion\": 1, \"selfMoves\": [");

    bench.discovery->applications = {fixtureApplication("Tool", "/Applications/Tool.app")};
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();

    EXPECT_TRUE(AppModelTestAccess::selfMovedApps(*model).empty());
    EXPECT_TRUE(AppModelTestAccess::recentlyOfferedBundleIDs(*model).empty());
    // The failed load must not take the discovery down with it: the one application is still
    // listed.
    EXPECT_EQ(model->applications().size(), 1u);
}

TEST(AppModelConstructionTest, TheModelIsSharedBeforeDiscoveryStartsAndUntilItIsGone) {
    ModelTestBench bench;
    AppModel* sharedWhenDiscovering = nullptr;
    bench.discovery->applications = {};
    auto environment = bench.environment();
    // Replaces the bench's discovery to record what `AppModel::shared()` returns at the moment
    // discovery runs. The capture is by reference, so the local pointer has to outlive the
    // executor run below.
    environment.discover = [&] {
        sharedWhenDiscovering = AppModel::shared();
        return std::vector<InstalledApplication>{};
    };
    // Built directly, not through `makeModel()`, so that the altered environment is the one used.
    auto model = std::make_unique<AppModel>(bench.dependencies(), std::move(environment));
    EXPECT_EQ(AppModel::shared(), model.get());

    bench.executor->runUntilIdle();
    EXPECT_EQ(sharedWhenDiscovering, model.get());

    model.reset();
    EXPECT_EQ(AppModel::shared(), nullptr);
}

TEST(AppModelConstructionTest, ChangesOfTheHistoryAreAnnouncedAsChangesOfTheModel) {
    ModelTestBench bench;
    auto model = bench.makeModel();
    model->selectSection(AppModel::Section::history);
    bench.executor->runUntilIdle();
    int announcements = 0;
    // Subscribed only after the section change and the start-up work, so the count starts at 0
    // without their announcements. Appending one record brings it to 1, and clearing adds two
    // more, giving 3.
    auto subscription = model->observeWillChange([&] { ++announcements; });

    UninstallRecord record;
    record.id = "RECORD-1";
    AppModelTestAccess::appendToHistory(*model, record);
    bench.executor->runUntilIdle();
    EXPECT_EQ(announcements, 1);
    model->clearHistory();
    bench.executor->runUntilIdle();
    EXPECT_EQ(announcements, 3) << "the history, then the status line";
    EXPECT_TRUE(model->historyRecords().empty());
}

TEST(AppModelConstructionTest, WorkThatComesBackAfterTheModelIsGoneDoesNothing) {
    ModelTestBench bench;
    bench.discovery->applications = {fixtureApplication("Alpha", "/Applications/Alpha.app")};
    auto model = bench.makeModel();
    model.reset();

    bench.executor->runUntilIdle();

    // The queued discovery still runs once, since destroying the model does not cancel it. Its
    // result then has to be dropped without touching the destroyed model.
    EXPECT_EQ(bench.discovery->calls, 1);
}

// Volume changes rescan the Trash only after a first scan and never while an operation runs.
TEST(AppModelConstructionTest, VolumeChangesRescanTheTrashOnlyAfterAFirstScanAndWhenIdle) {
    ModelTestBench bench;
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();
    ASSERT_FALSE(model->isWorking());
    // Each scan is one piece of detached work; the executor stays idle otherwise.
    const auto scansAfterFiring = [&] {
        bench.volumeEvents->fire();
        // Read before the executor runs, because afterwards the queue is empty and the count would
        // be 0 whatever the event had started.
        const auto started = bench.executor->waitingDetached();
        bench.executor->runUntilIdle();
        return started;
    };

    EXPECT_EQ(scansAfterFiring(), 0u) << "never scanned";

    AppModelTestAccess::set(model->leftovers, LeftoversScanState::accessDenied());
    EXPECT_EQ(scansAfterFiring(), 1u) << "a refused scan counts as a scan";

    AppModelTestAccess::set(model->isWorking, true);
    EXPECT_EQ(scansAfterFiring(), 0u) << "dropped while working";

    AppModelTestAccess::set(model->isWorking, false);
    EXPECT_EQ(scansAfterFiring(), 1u);
    EXPECT_EQ(model->leftovers().kind, LeftoversScanState::Kind::scanned);

    model.reset();
    // The model takes its observer away when it is destroyed, so a later volume event cannot call
    // into freed memory.
    EXPECT_EQ(bench.volumeEvents->observerCount(), 0u);
}

}  // namespace
}  // namespace corvanta
