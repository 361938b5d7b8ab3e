/*
 * Checks how the model reacts to applications that land in the Trash and how it keeps its
 * background login item in step with the user's switches. A report comes from the watcher or
 * straight through handleTrashedApp; it becomes an offer unless the model moved the application
 * itself a short while ago or has already offered its identifier. Both facts live in a shared
 * stored state that is read in detached work, so reports and removals wait for that read. The
 * later tests drive the agent registration, its status messages and approval flags, and the switch
 * for developer files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shared/AgentPreference.h"
#include "testing/BundleBuilder.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

// Used by both case tables, so switching the agent on and reconciling it must show the very same
// text.
constexpr const char* agentApprovalText =
    "Approve Corvanta's background Trash watcher in System Settings ▸ General ▸ Login Items & Extensions.";

// The original path is left empty, so a report can be matched to the model's own move only by its
// name in the Trash. The moved date is fixed at the start date; tests pass the time of handling
// separately.
TrashedItem trashedApp(const ModelTestBench& bench, const std::string& name,
                       std::optional<std::string> bundleIdentifier = std::nullopt) {
    return TrashedItem{.originalPath = std::nullopt,
                       .currentTrashURL = FileURL::directory(bench.trashFolder() + "/" + name),
                       .bundleIdentifier = std::move(bundleIdentifier),
                       .isDirectory = true,
                       .movedAt = ManualExecutor::startDate()};
}

class AppModelSentinelTest : public ::testing::Test {
protected:
    // Only the switch is set here. Each test makes its own model, so it can arrange stores and
    // login item states before the model starts.
    void SetUp() override { bench.defaults->setBool(AppModel::sentinelEnabledKey, true); }

    // Passed as the moment of handling, so minutes can go by without advancing the executor's
    // clock.
    Date at(double seconds) const { return addingSeconds(ManualExecutor::startDate(), seconds); }

    ModelTestBench bench;
};

TEST_F(AppModelSentinelTest, AnApplicationTheModelMovedItselfIsOfferedOnlyAfterTenMinutes) {
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();
    // The move is recorded at the start date, so the ten minutes, 600 seconds, run from there: a
    // report at 599 is taken for the model's own move, one at 601 is offered.
    AppModelTestAccess::selfMovedApps(*model) = {{"/Applications/Foo.app", "Foo.app", ManualExecutor::startDate()}};

    model->handleTrashedApp(trashedApp(bench, "Foo.app"), at(599));
    EXPECT_FALSE(model->sentinelOffer());

    model->handleTrashedApp(trashedApp(bench, "Foo.app"), at(601));
    ASSERT_TRUE(model->sentinelOffer());
    // The offer shows the name without the .app extension, while its URL keeps the full name in
    // the Trash.
    EXPECT_EQ(model->sentinelOffer()->appName, "Foo");
    EXPECT_EQ(model->sentinelOffer()->appURL, FileURL::directory(bench.trashFolder() + "/Foo.app"));
}

TEST_F(AppModelSentinelTest, AnIdentifierIsOfferedOnceAndTheSixtyFifthDropsTheOldest) {
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();
    model->handleTrashedApp(trashedApp(bench, "App0.app", "com.example.0"), at(0));
    const auto firstOffer = model->sentinelOffer();
    ASSERT_TRUE(firstOffer);
    // The file name differs on purpose: repeats are recognised by bundle identifier, not by name.
    model->handleTrashedApp(trashedApp(bench, "App0 2.app", "com.example.0"), at(1));
    EXPECT_EQ(model->sentinelOffer(), firstOffer) << "the same identifier is not offered twice";

    // Identifiers 1 to 64 join identifier 0, which makes 65. The list holds 64, so 0 falls off the
    // front and 1 becomes the oldest.
    for (int index = 1; index <= 64; ++index) {
        const std::string number = std::to_string(index);
        model->handleTrashedApp(trashedApp(bench, "App" + number + ".app", "com.example." + number), at(2));
    }
    ASSERT_EQ(AppModelTestAccess::recentlyOfferedBundleIDs(*model).size(), 64u);
    EXPECT_EQ(AppModelTestAccess::recentlyOfferedBundleIDs(*model).front(), "com.example.1");
    EXPECT_EQ(AppModelTestAccess::recentlyOfferedBundleIDs(*model).back(), "com.example.64");
    // The stored list must match the one in memory, or the two would disagree about what has been
    // offered.
    EXPECT_EQ(AppModelTestAccess::sentinelSharedStore(*model).load().recentlyOfferedBundleIDs, AppModelTestAccess::recentlyOfferedBundleIDs(*model));

    model->handleTrashedApp(trashedApp(bench, "App0.app", "com.example.0"), at(3));
    EXPECT_EQ(model->sentinelOffer()->bundleIdentifier, "com.example.0") << "dropped, so offered again";
}

TEST_F(AppModelSentinelTest, AnApplicationWithoutIdentifierIsOfferedEachTimeAndNotRecorded) {
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();
    model->handleTrashedApp(trashedApp(bench, "Loose.app"), at(0));
    const auto first = model->sentinelOffer();
    model->handleTrashedApp(trashedApp(bench, "Loose.app"), at(1));

    ASSERT_TRUE(first && model->sentinelOffer());
    // Both offers have the same name and URL, so only their ids can show that a second offer was
    // made.
    EXPECT_NE(model->sentinelOffer()->id, first->id);
    // With no identifier there is nothing to remember, so neither the list in memory nor the
    // stored one grows.
    EXPECT_TRUE(AppModelTestAccess::recentlyOfferedBundleIDs(*model).empty());
    EXPECT_TRUE(AppModelTestAccess::sentinelSharedStore(*model).load().recentlyOfferedBundleIDs.empty());
}

TEST_F(AppModelSentinelTest, TheWatcherReportsOnTheMainThreadAndReviewTicksTheRecommendedFindings) {
    // A real bundle on disk is needed because accepting the offer goes on to select and analyse
    // this application.
    const std::string bundle = BundleBuilder(bench.trashFolder() + "/Foo.app").identifier("com.example.foo").build();
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();
    ASSERT_EQ(bench.trashWatchers->size(), 1u);
    FakeTrashWatcher& watcher = *bench.trashWatchers->front();
    EXPECT_TRUE(watcher.watching);
    EXPECT_EQ(watcher.trashURL, FileURL::directory(bench.trashFolder()));

    // Calls the callback as the watcher would. The report is only queued for the main thread, so
    // no offer exists until the executor runs.
    watcher.onNewApp(trashedApp(bench, "Foo.app", "com.example.foo"));
    EXPECT_FALSE(model->sentinelOffer()) << "not before the main thread runs";
    bench.executor->runUntilIdle();
    ASSERT_TRUE(model->sentinelOffer());

    // Accepting clears the offer, selects the application where it lies in the Trash and starts
    // exactly one analysis.
    model->acceptSentinelOffer();
    bench.executor->runUntilIdle();
    EXPECT_FALSE(model->sentinelOffer());
    EXPECT_EQ(model->selectedApplicationID(), FileURL::directory(bundle));
    ASSERT_EQ(bench.analyzer->analysed.size(), 1u);
}

// The state is read off the main thread: a report from the Trash and a removal, which decide
// with it or write it, wait for it; the start, a hand-off and the window's flows do not.
TEST_F(AppModelSentinelTest, OnlyWhatDecidesWithTheSharedStateWaitsForIt) {
    // Taken from the bench's dependencies and filled before the model is made, so the model's
    // first read finds these entries.
    const SentinelSharedStore store = bench.dependencies().sentinelSharedStore;
    const SelfMovedApp ownMove{"/Applications/Foo.app", "Foo.app", ManualExecutor::startDate()};
    ASSERT_TRUE(store.mutate([&](SentinelSharedState& state) {
        state.selfMoves = {ownMove};
        state.recentlyOfferedBundleIDs = {"com.example.bar"};
    }));
    const InstalledApplication tool = bundledApplication(bench, "Tool");
    bench.discovery->applications = {tool};
    auto model = bench.makeModel();
    // Takes the read out of the executor's hands, so runUntilIdle cannot run it and the test
    // chooses when the state arrives.
    auto load = bench.executor->takeDetached(TaskPriority::utility);
    ASSERT_TRUE(load) << "the state is read in detached work";

    // The start and the hand-off below finish while the read is still held back, so neither may
    // come to depend on it.
    bench.executor->runUntilIdle();
    EXPECT_FALSE(model->isWorking());
    EXPECT_EQ(model->applications(), std::vector<InstalledApplication>{tool});
    model->presentForReview(tool.url, false);
    bench.executor->runUntilIdle();
    ASSERT_TRUE(model->snapshot()) << "a hand-off is answered";
    EXPECT_EQ(model->snapshot()->appURL, tool.url);

    // One report for each outcome: Foo matches the stored own move and 60 seconds is within ten
    // minutes, Bar is already listed as offered, and Baz is new.
    model->handleTrashedApp(trashedApp(bench, "Foo.app"), at(60));
    model->handleTrashedApp(trashedApp(bench, "Bar.app", "com.example.bar"), at(60));
    model->handleTrashedApp(trashedApp(bench, "Baz.app", "com.example.baz"), at(60));
    const FileFinding file = userPreferenceFinding(bench, "tool.plist", "F-1");
    // The removal has to wait as well, because it writes to the same state; starting early could
    // overwrite self moves not yet read.
    model->executeRemoval({file}, *model->snapshot(), "Moving selected items to Trash…");
    bench.executor->runUntilIdle();
    EXPECT_FALSE(model->sentinelOffer());
    EXPECT_TRUE(std::filesystem::exists(file.url.path)) << "nothing moves before the self moves are known";

    // Runs the held read by hand; the waiting reports and the removal go ahead once the executor
    // is driven again.
    load();
    bench.executor->runUntilIdle();
    ASSERT_TRUE(model->sentinelOffer()) << "our own move and the one offered before are passed over";
    EXPECT_EQ(model->sentinelOffer()->bundleIdentifier, "com.example.baz");
    // Baz is added after the stored Bar, which shows that the loaded list was extended and not
    // replaced.
    EXPECT_EQ(store.load().recentlyOfferedBundleIDs, (std::vector<std::string>{"com.example.bar", "com.example.baz"}));
    EXPECT_FALSE(std::filesystem::exists(file.url.path));
    EXPECT_EQ(store.load().selfMoves, std::vector<SelfMovedApp>{ownMove}) << "the removal kept what was stored";
}

TEST_F(AppModelSentinelTest, WatchingOffAlsoEndsWatchingWhileClosedAndClearsTheOffer) {
    // Set before the model is made, so it starts with watching while closed already on.
    ASSERT_TRUE(AgentPreference::setEnabled(true, *bench.defaults));
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();
    model->handleTrashedApp(trashedApp(bench, "Foo.app"), at(0));
    ASSERT_TRUE(model->sentinelOffer());

    // One switch has to undo everything: the offer, the watcher, both stored preferences and the
    // agent's registration.
    model->setSentinelEnabled(false);

    EXPECT_FALSE(model->sentinelOffer());
    EXPECT_EQ(AppModelTestAccess::trashSentinel(*model), nullptr) << "the watcher is gone";
    EXPECT_FALSE(model->agentEnabled());
    EXPECT_FALSE(AgentPreference::isEnabled(*bench.defaults));
    EXPECT_FALSE(bench.defaults->boolForKey(AppModel::sentinelEnabledKey));
    EXPECT_EQ(bench.sentinelAgentManager->unregisterCalls, 1);

    // A report can still arrive after the watcher has gone, so the handler has to check the switch
    // itself.
    model->handleTrashedApp(trashedApp(bench, "Bar.app"), at(1));
    EXPECT_FALSE(model->sentinelOffer()) << "a late report is ignored";

    // With the main switch off the request is turned down before any registration, so the flag
    // stays false and the register count stays at zero.
    model->setAgentEnabled(true);
    EXPECT_FALSE(model->agentEnabled()) << "watching while closed needs watching while open";
    EXPECT_EQ(bench.sentinelAgentManager->registerCalls, 0);
}

TEST_F(AppModelSentinelTest, WatchWhileClosedRegistersTheAgent) {
    struct Case {
        const char* name;
        // The status before the switch is thrown decides whether register is called: enabled and
        // requiresApproval count as registered, notRegistered and notFound do not.
        LoginItemStatus status;
        // What register returns when it is called; the cases that expect no call do not depend on
        // it.
        Result<HelperReadiness, LoginItemError> answer;
        bool enabled;
        int registerCalls;
        std::string message;
        bool offInLoginItems;
    };
    // Waiting for approval keeps the preference on and adds the hint, since the user can still
    // approve it. Only a refusal turns the preference back off, and its message carries the
    // error's own text.
    const std::vector<Case> cases{
        {"registers", LoginItemStatus::notRegistered, HelperReadiness::ready, true, 1, "", false},
        {"already enabled", LoginItemStatus::enabled, HelperReadiness::ready, true, 0, "", false},
        {"awaits approval", LoginItemStatus::requiresApproval, HelperReadiness::ready, true, 0, agentApprovalText, true},
        {"registered, needs approval", LoginItemStatus::notFound, HelperReadiness::needsApproval, true, 1,
         agentApprovalText, true},
        {"refused", LoginItemStatus::notRegistered, fail(LoginItemError{"No unit folder."}), false, 1,
         "Could not enable background watching: No unit folder.", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Hides the fixture's bench, so each case starts with call counts at zero and its own
        // defaults.
        ModelTestBench bench;
        bench.defaults->setBool(AppModel::sentinelEnabledKey, true);
        bench.sentinelAgentManager->currentStatus = test.status;
        bench.sentinelAgentManager->registerAnswer = test.answer;
        auto model = bench.makeModel();
        bench.executor->runUntilIdle();
        // Clears whatever the start left in the status line, so the message checked below comes
        // from the switch alone.
        model->showStatus("");

        model->setAgentEnabled(true);
        // Checked before the executor runs; a direct call from setAgentEnabled would already have
        // been counted.
        EXPECT_EQ(bench.sentinelAgentManager->registerCalls, 0) << "registration runs off the main thread";
        bench.executor->runUntilIdle();

        EXPECT_EQ(model->agentEnabled(), test.enabled);
        EXPECT_EQ(AgentPreference::isEnabled(*bench.defaults), test.enabled);
        EXPECT_EQ(bench.sentinelAgentManager->registerCalls, test.registerCalls);
        EXPECT_EQ(model->statusMessage(), test.message);
        EXPECT_EQ(model->agentOffInLoginItems(), test.offInLoginItems);
    }
}

// Covers a preference that is already on at start-up, for instance after the login item was lost.
// An item still known to the system is left alone; otherwise it is registered again, and a refusal
// switches the preference off.
TEST_F(AppModelSentinelTest, StartUpReconciliationRegistersAgainWithoutRefreshingTheFlags) {
    struct Case {
        const char* name;
        LoginItemStatus status;
        Result<HelperReadiness, LoginItemError> answer;
        bool enabled;
        int registerCalls;
        std::string message;
    };
    // The refusal text is fixed here and leaves out the error's "x", unlike the message shown when
    // the user throws the switch.
    const std::vector<Case> cases{
        {"enabled", LoginItemStatus::enabled, HelperReadiness::ready, true, 0, ""},
        {"awaits approval", LoginItemStatus::requiresApproval, HelperReadiness::ready, true, 0, agentApprovalText},
        {"moved away", LoginItemStatus::notFound, HelperReadiness::ready, true, 1, ""},
        {"moved, needs approval", LoginItemStatus::notRegistered, HelperReadiness::needsApproval, true, 1,
         agentApprovalText},
        {"refused", LoginItemStatus::notRegistered, fail(LoginItemError{"x"}), false, 1,
         "Background watching is off: the login item could not be re-registered."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ModelTestBench bench;
        bench.defaults->setBool(AppModel::sentinelEnabledKey, true);
        // Reconciling starts from a wanted agent, so the preference is stored before the model
        // reads it.
        ASSERT_TRUE(AgentPreference::setEnabled(true, *bench.defaults));
        bench.sentinelAgentManager->currentStatus = test.status;
        bench.sentinelAgentManager->registerAnswer = test.answer;
        auto model = bench.makeModel();
        bench.executor->runUntilIdle();
        model->showStatus("");

        model->reconcileAgentRegistration();
        bench.executor->runUntilIdle();

        EXPECT_EQ(model->agentEnabled(), test.enabled);
        EXPECT_EQ(AgentPreference::isEnabled(*bench.defaults), test.enabled);
        EXPECT_EQ(bench.sentinelAgentManager->registerCalls, test.registerCalls);
        EXPECT_EQ(model->statusMessage(), test.message);
        // Stays false even in the cases that await approval: reconciling sets only the message,
        // and the flag waits for refreshBackgroundItemStatus.
        EXPECT_FALSE(model->agentOffInLoginItems());
    }
}

TEST_F(AppModelSentinelTest, TheLoginItemFlagsFollowTheSwitchesAndTheApprovals) {
    ASSERT_TRUE(AgentPreference::setEnabled(true, *bench.defaults));
    bench.sentinelAgentManager->currentStatus = LoginItemStatus::requiresApproval;
    // Both items await approval, but only the agent is wanted, so only its flag may be raised.
    bench.leftoverCheckJob->currentStatus = LoginItemStatus::requiresApproval;
    auto model = bench.makeModel();
    int announcements = 0;
    auto subscription = model->observeWillChange([&] { ++announcements; });

    model->refreshBackgroundItemStatus();
    EXPECT_TRUE(model->agentOffInLoginItems());
    EXPECT_FALSE(model->leftoverCheckOffInLoginItems()) << "the weekly check is not wanted";
    // One flag changed, so observers hear of it once.
    EXPECT_EQ(announcements, 1);

    model->refreshBackgroundItemStatus();
    EXPECT_EQ(announcements, 1) << "an unchanged flag is not written";

    // An approval given in System Settings is noticed at the next refresh, which lowers the flag
    // again.
    bench.sentinelAgentManager->currentStatus = LoginItemStatus::enabled;
    model->refreshBackgroundItemStatus();
    EXPECT_FALSE(model->agentOffInLoginItems());
}

TEST_F(AppModelSentinelTest, DeveloperFilesOffLeavesOnlyItsOwnPane) {
    auto model = bench.makeModel();
    model->setShowDeveloperFiles(true);
    EXPECT_TRUE(bench.defaults->boolForKey(AppModel::showDeveloperFilesKey));

    // From another pane, switching developer files off must leave the section, the snapshot and
    // the selection as they are.
    model->selectSection(AppModel::Section::history);
    AppModelTestAccess::set(model->snapshot, AnalysisSnapshot{});
    AppModelTestAccess::set(model->selectedFindingIDs, {"A"});
    model->setShowDeveloperFiles(false);
    EXPECT_EQ(model->selectedSection(), AppModel::Section::history);
    EXPECT_TRUE(model->snapshot());
    EXPECT_EQ(model->selectedFindingIDs().size(), 1u);

    model->setShowDeveloperFiles(true);
    // From its own pane the same switch cannot leave the user on a hidden section, so the model
    // falls back to applications, with no snapshot or selection left.
    model->selectSection(AppModel::Section::developer);
    model->setShowDeveloperFiles(false);
    EXPECT_FALSE(bench.defaults->boolForKey(AppModel::showDeveloperFilesKey));
    EXPECT_EQ(model->selectedSection(), AppModel::Section::applications);
    EXPECT_FALSE(model->snapshot());
    EXPECT_TRUE(model->selectedFindingIDs().empty());
}

}  // namespace
}  // namespace corvanta
