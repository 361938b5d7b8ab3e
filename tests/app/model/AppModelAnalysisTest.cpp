/*
 * Tests how the model analyses the selected application and which findings its selection commands
 * tick. Answers are planted in the bench's analyzer and command runner, an analysis is started,
 * and the executor is then stepped by hand, which lets a test change the pane or the application
 * while a result is still on its way. A result counts only if it still fits what is selected when
 * it arrives.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

// The identifier also serves as the file name, which keeps the expected sets readable. The need
// for an administrator is not a flag but a piece of evidence added to the finding, while a
// protected location is a field of its own.
FileFinding finding(const std::string& id, FindingConfidence confidence, bool isProtected = false,
                    bool requiresAdministrator = false, FindingKind kind = FindingKind::applicationSupport) {
    FileFinding made;
    made.id = id;
    made.url = FileURL::file("/Users/u/Library/" + id);
    made.kind = kind;
    made.confidence = confidence;
    made.isProtectedLocation = isProtected;
    if (requiresAdministrator) made.evidence.push_back({"E-" + id, EvidenceKind::requiresAdministrator, "Owned by root.", 0});
    return made;
}

class AppModelAnalysisTest : public ::testing::Test {
protected:
    // The applications have to be in place before the model is made, because its start-up work
    // discovers them and selects the first. The tests rely on Alpha being selected, so set-up
    // stops if it is not.
    void SetUp() override {
        bench.discovery->applications = {alpha, beta};
        model = bench.makeModel();
        bench.executor->runUntilIdle();
        ASSERT_EQ(model->selectedApplicationID(), alpha.url);
    }

    // Starts from what the analyzer gives for the application, so the other fields are the
    // analyzer's own, and then replaces the findings and the running state.
    AnalysisSnapshot snapshotOf(const InstalledApplication& application, std::vector<FileFinding> findings,
                                bool running = false) {
        AnalysisSnapshot snapshot = bench.analyzer->analyze(application);
        snapshot.findings = std::move(findings);
        snapshot.isApplicationRunning = running;
        return snapshot;
    }

    // A snapshot of every tier, with the protected and administrator cases, for the selection rules.
    void showEveryTier(bool running = false) {
        // Answers are looked up by the application's path and have to be planted before the
        // analysis runs.
        bench.analyzer->snapshots[alpha.url.path] = snapshotOf(
            alpha,
            {finding("safe", FindingConfidence::safeToRemove),
             finding("safe-admin", FindingConfidence::safeToRemove, false, true, FindingKind::launchDaemon),
             finding("safe-protected", FindingConfidence::safeToRemove, true),
             finding("bundle", FindingConfidence::safeToRemove, false, false, FindingKind::application),
             finding("probably", FindingConfidence::probablyLeftover),
             finding("probably-admin", FindingConfidence::probablyLeftover, false, true, FindingKind::installerReceipt),
             finding("probably-protected", FindingConfidence::probablyLeftover, true),
             finding("review", FindingConfidence::review),
             finding("review-admin", FindingConfidence::review, false, true),
             finding("in-use", FindingConfidence::inUse)},
            running);
        model->analyzeSelected();
        bench.executor->runUntilIdle();
        ASSERT_TRUE(model->snapshot().has_value());
    }

    // Members are destroyed in reverse order, so the model goes before the bench it was made from.
    ModelTestBench bench;
    InstalledApplication alpha = fixtureApplication("Alpha", "/Applications/Alpha.app", "com.example.alpha");
    InstalledApplication beta = fixtureApplication("Beta", "/Applications/Beta.app", "com.example.beta");
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelAnalysisTest, AnalysisPublishesTheSnapshotServicesAndCaskToken) {
    auto snapshot = snapshotOf(alpha, {finding("one", FindingConfidence::review), finding("two", FindingConfidence::review)});
    snapshot.identity.backgroundServiceIdentifiers = std::vector<std::string>{"com.example.alpha.agent", "com.example.alpha.idle"};
    bench.analyzer->snapshots[alpha.url.path] = snapshot;
    // The service is looked up in the domain of the user running the test. For user 501 the full
    // name would be gui/501/com.example.alpha.agent.
    const std::string domain = "gui/" + std::to_string(getuid()) + "/";
    // Only the agent is given an answer. The idle service has none, so it must be missing from the
    // running list below.
    bench.commandRunner->answer({"/bin/launchctl", "print", domain + "com.example.alpha.agent"}, "state = running");
    // "beta" is listed first so that a model taking the first line, rather than the matching one,
    // would fail.
    bench.commandRunner->answer({"/usr/local/bin/brew", "list", "--cask"}, "beta\nalpha\n");
    // Leftovers from an earlier analysis, planted to see them cleared.
    AppModelTestAccess::set(model->homebrewReconcileOffer, HomebrewReconcileOffer{"old", "Old"});
    AppModelTestAccess::set(model->selectedFindingIDs, {"one"});

    model->analyzeSelected();
    // These checks come before the executor runs: the old ticks and the old offer must go as soon
    // as the analysis starts, not when its result arrives.
    EXPECT_TRUE(model->isWorking());
    EXPECT_TRUE(model->selectedFindingIDs().empty());
    EXPECT_FALSE(model->homebrewReconcileOffer().has_value());
    bench.executor->runUntilIdle();

    EXPECT_EQ(model->snapshot(), snapshot);
    EXPECT_EQ(model->runningBackgroundServiceIDs(), std::vector<std::string>{"com.example.alpha.agent"});
    EXPECT_EQ(model->homebrewCaskToken(), "alpha");
    EXPECT_FALSE(model->isWorking());
    EXPECT_EQ(model->statusMessage(), "Found 2 explained matches. Nothing is selected automatically.");
    EXPECT_EQ(bench.executor->detachedPriorities().back(), TaskPriority::userInitiated);
}

// The completion is not called when there is nothing to analyse, so a caller can't count on
// hearing back.
TEST_F(AppModelAnalysisTest, WithoutASelectedApplicationNothingRuns) {
    model->selectApplication(std::nullopt);
    bool completed = false;
    model->analyzeSelected([&] { completed = true; });
    bench.executor->runUntilIdle();
    EXPECT_FALSE(completed);
    EXPECT_TRUE(bench.analyzer->analysed.empty());
}

TEST_F(AppModelAnalysisTest, AResultThatArrivesAfterThePaneChangedIsDropped) {
    const auto earlier = snapshotOf(alpha, {});
    model->analyzeSelected();
    bench.executor->runUntilIdle();
    ASSERT_EQ(model->snapshot(), earlier);
    // The new answer differs from the applied one by a finding; with equal snapshots the test
    // could not tell a dropped result from an applied one.
    bench.analyzer->snapshots[alpha.url.path] = snapshotOf(alpha, {finding("new", FindingConfidence::review)});
    bool completed = false;

    model->analyzeSelected([&] { completed = true; });
    // The pane changes after the analysis was started but before any of its work has run. The
    // working state must still end, although the result and the completion are dropped.
    model->selectSection(AppModel::Section::leftovers);
    bench.executor->runUntilIdle();

    EXPECT_EQ(model->snapshot(), earlier);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(model->isWorking());
}

TEST_F(AppModelAnalysisTest, AResultForAnApplicationNoLongerSelectedIsDropped) {
    bool completed = false;
    model->analyzeSelected([&] { completed = true; });
    // Alpha's analysis is pending when Beta is shown, so its result must not appear under Beta.
    model->showApplication(beta.url);
    bench.executor->runUntilIdle();

    EXPECT_FALSE(model->snapshot().has_value());
    EXPECT_FALSE(completed);
    EXPECT_FALSE(model->isWorking());
}

// The counterpart to the dropped result in the leftovers pane: moving to the bulk pane does not
// make a result out of date.
TEST_F(AppModelAnalysisTest, AnAnalysisInTheBulkPaneIsApplied) {
    model->selectSection(AppModel::Section::bulk);
    model->analyzeSelected();
    bench.executor->runUntilIdle();
    EXPECT_TRUE(model->snapshot().has_value());
}

TEST_F(AppModelAnalysisTest, TwoAnalysesOfTheSameApplicationAreAppliedInTheOrderTheyFinish) {
    const auto first = snapshotOf(alpha, {finding("first", FindingConfidence::review)});
    const auto second = snapshotOf(alpha, {});
    bench.analyzer->snapshots[alpha.url.path] = first;
    model->analyzeSelected();
    // Runs only the background half; the result then waits for its turn on the main thread. The
    // second analysis is started and run while the first result is still waiting.
    ASSERT_TRUE(bench.executor->runNextDetached());
    bench.analyzer->snapshots[alpha.url.path] = second;
    model->analyzeSelected();
    ASSERT_TRUE(bench.executor->runNextDetached());

    // Each main step applies one result, so starting a second analysis does not cancel the first,
    // and the one applied last stays.
    ASSERT_TRUE(bench.executor->runNextOnMain());
    EXPECT_EQ(model->snapshot(), first);
    ASSERT_TRUE(bench.executor->runNextOnMain());
    EXPECT_EQ(model->snapshot(), second);
    EXPECT_EQ(model->statusMessage(), "No related files found.");
}

TEST_F(AppModelAnalysisTest, TheSelectionCommandsTickExactlyWhatTheirRulesGive) {
    showEveryTier();
    struct Case {
        void (AppModel::*command)();
        std::set<std::string> ticked;
    };
    // The first two commands leave out findings that are protected or need an administrator. The
    // third takes in the administrator ones too: of ten findings it drops the two protected ones
    // and the one in use, which leaves seven.
    const std::vector<Case> cases{
        {&AppModel::selectRecommended, {"safe", "bundle"}},
        {&AppModel::selectLikelySafe, {"probably"}},
        {&AppModel::selectAllRemovable,
         {"safe", "safe-admin", "bundle", "probably", "probably-admin", "review", "review-admin"}},
    };
    for (const auto& selection : cases) {
        // Neither of these ticks belongs to any expected set, so a command that added to the
        // selection instead of replacing it would fail.
        AppModelTestAccess::set(model->selectedFindingIDs, {"in-use", "hand-ticked"});
        (model.get()->*selection.command)();
        EXPECT_EQ(model->selectedFindingIDs(), selection.ticked);
    }

    // Uses the ticks left by the last command. The set itself sorts by name and would start with
    // "bundle"; the findings must start with "safe", as the snapshot does.
    std::vector<std::string> selectedIDs;
    for (const auto& selected : model->selectedFindings()) selectedIDs.push_back(selected.id);
    EXPECT_EQ(selectedIDs, (std::vector<std::string>{"safe", "safe-admin", "bundle", "probably", "probably-admin",
                                                     "review", "review-admin"}))
        << "in the snapshot's order";
}

TEST_F(AppModelAnalysisTest, WhileTheApplicationRunsTheSelectionCommandsChangeNothing) {
    showEveryTier(true);
    // Each command would give a different set if it acted, so an unchanged single tick shows that
    // none of them did.
    AppModelTestAccess::set(model->selectedFindingIDs, {"review"});
    model->selectRecommended();
    model->selectLikelySafe();
    model->selectAllRemovable();
    EXPECT_EQ(model->selectedFindingIDs(), std::set<std::string>{"review"});
}

TEST_F(AppModelAnalysisTest, SelectedFindingsIgnoreUnknownIdentifiersAndNeedASnapshot) {
    // A tick without a snapshot has no finding to stand for, so the list stays empty.
    AppModelTestAccess::set(model->selectedFindingIDs, {"safe"});
    EXPECT_TRUE(model->selectedFindings().empty());
    showEveryTier();
    // Set after the analysis, because starting one clears the ticks.
    AppModelTestAccess::set(model->selectedFindingIDs, {"gone", "review"});
    ASSERT_EQ(model->selectedFindings().size(), 1u);
    EXPECT_EQ(model->selectedFindings()[0].id, "review");
}

// Needs no model: the text depends on the number of findings, with 0, 1 and 3 covering none,
// singular and plural.
TEST(AppModelAnalysisStatusTest, CountsExplainedMatches) {
    AnalysisSnapshot snapshot;
    EXPECT_EQ(AppModel::analysisStatus(snapshot), "No related files found.");
    snapshot.findings.resize(1);
    EXPECT_EQ(AppModel::analysisStatus(snapshot), "Found 1 explained match. Nothing is selected automatically.");
    snapshot.findings.resize(3);
    EXPECT_EQ(AppModel::analysisStatus(snapshot), "Found 3 explained matches. Nothing is selected automatically.");
}

}  // namespace
}  // namespace corvanta
