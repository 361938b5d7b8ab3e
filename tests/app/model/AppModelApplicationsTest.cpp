/*
 * Drives an AppModel through discovery, selection, search and single-application review, with the
 * fakes of a ModelTestBench behind it. Work the model queues stays put until the test drains the
 * bench's executor, so a test can look at the state between a request and its result, or change
 * the model in that gap. The path starts at startDiscovered, which seeds the discovery fake and
 * finishes the first load; presentForReview or showApplication then act, and status text,
 * selection, snapshot and the analyzer's list show what came of it. Model state that a test needs
 * but doesn't bring about itself is planted through AppModelTestAccess.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/BundleBuilder.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

class AppModelApplicationsTest : public ::testing::Test {
protected:
    // A bundle on disk under the temporary home, with a readable Info.plist.
    InstalledApplication bundle(const std::string& name, const std::string& folder = "Applications") {
        // The name feeds the path, the plist identifier and the returned record alike:
        // bundle("Mango", "Downloads") gives Downloads/Mango.app with com.example.Mango on disk
        // and in the record. Keep the three in step, since tests compare what the model read from
        // disk with this record.
        const std::string path = BundleBuilder(bench.home.path() + "/" + folder + "/" + name + ".app")
                                     .identifier("com.example." + name)
                                     .name(name)
                                     .build();
        return fixtureApplication(name, path, "com.example." + name);
    }

    // The list has to be in the discovery fake before the executor runs, because the load that
    // makeModel starts is only carried out by the drain. On return the first discovery is over and
    // nothing has been analysed.
    void startDiscovered(std::vector<InstalledApplication> applications) {
        bench.discovery->applications = std::move(applications);
        model = bench.makeModel();
        bench.executor->runUntilIdle();
    }

    // Ids count up from zero, so Alpha with a count of 2 gets Alpha-0 and Alpha-1. They all start
    // as safeToRemove, the level a recommending review ticks; a test that needs another level
    // lowers it on the returned copy. The snapshot has no effect until it is stored in the
    // analyzer under the application's path.
    AnalysisSnapshot snapshotWithFindings(const InstalledApplication& application, int count) {
        AnalysisSnapshot snapshot = bench.analyzer->analyze(application);
        for (int index = 0; index < count; ++index) {
            FileFinding finding;
            finding.id = application.name + "-" + std::to_string(index);
            finding.url = FileURL::file("/tmp/" + finding.id);
            finding.confidence = FindingConfidence::safeToRemove;
            snapshot.findings.push_back(finding);
        }
        return snapshot;
    }

    // Declared before the model so that it is destroyed after it: the model works with the bench's
    // fakes to the end.
    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
};

// One system application and eleven others make the 12 of the status line. Calculator comes first
// in the list, so a selection that simply took the first entry would land on it instead of
// Dashlane.
TEST_F(AppModelApplicationsTest, DiscoverySelectsTheFirstNonSystemApplicationWithoutAnalysingIt) {
    std::vector<InstalledApplication> twelve{fixtureApplication("Calculator", "/System/Applications/Calculator.app")};
    for (const char* name : {"Dashlane", "Editor", "Fax", "Git Tower", "Hopper", "Inkscape", "Joplin", "Kiwix",
                             "Linear", "Mail Pilot", "Notion"}) {
        twelve.push_back(fixtureApplication(name, std::string("/Applications/") + name + ".app"));
    }
    startDiscovered(twelve);

    EXPECT_EQ(model->statusMessage(), "Found 12 applications.");
    EXPECT_FALSE(model->isWorking());
    EXPECT_TRUE(AppModelTestAccess::hasDiscoveredApplications(*model));
    EXPECT_EQ(model->applications(), twelve);
    EXPECT_EQ(model->selectedApplicationID(), FileURL::directory("/Applications/Dashlane.app"));
    EXPECT_FALSE(model->snapshot().has_value());
    // The selection made by discovery must not start an analysis; that waits for analyzeSelected
    // or a review.
    EXPECT_TRUE(bench.analyzer->analysed.empty());
}

TEST_F(AppModelApplicationsTest, DiscoveryCountsOneApplicationInTheSingular) {
    startDiscovered({fixtureApplication("Solo", "/Applications/Solo.app")});
    EXPECT_EQ(model->statusMessage(), "Found 1 application.");
}

TEST_F(AppModelApplicationsTest, DiscoveryWithARemovalResultOnScreenSelectsNothing) {
    bench.discovery->applications = {fixtureApplication("Alpha", "/Applications/Alpha.app")};
    model = bench.makeModel();
    // Planted between makeModel and the drain, so the result is already on screen when the queued
    // discovery finishes. With it there, Alpha isn't selected although it is the first candidate.
    AppModelTestAccess::set(model->removalOutcome, RemovalOutcome{});
    bench.executor->runUntilIdle();

    EXPECT_FALSE(model->selectedApplicationID().has_value());
}

TEST_F(AppModelApplicationsTest, AnApplicationThatDisappearsLosesTheSelectionAndItsAnalysis) {
    const auto alpha = fixtureApplication("Alpha", "/Applications/Alpha.app");
    const auto beta = fixtureApplication("Beta", "/Applications/Beta.app");
    startDiscovered({alpha, beta});
    // Discovery selects Alpha, so Beta has to be shown by hand: only the selected application's
    // disappearance touches the selection.
    model->showApplication(beta.url);
    model->analyzeSelected();
    bench.executor->runUntilIdle();
    AppModelTestAccess::set(model->selectedFindingIDs, {"stale"});
    ASSERT_TRUE(model->snapshot().has_value());

    bench.discovery->applications = {alpha};
    model->loadApplications();
    bench.executor->runUntilIdle();

    // The selection becomes empty and doesn't fall back to Alpha, although Alpha is still
    // installed. Snapshot and ticks belonged to Beta and go with it; ids left behind could
    // otherwise be counted for another application.
    EXPECT_FALSE(model->selectedApplicationID().has_value());
    EXPECT_FALSE(model->snapshot().has_value());
    EXPECT_TRUE(model->selectedFindingIDs().empty());
    EXPECT_EQ(model->statusMessage(), "Found 1 application.");
}

TEST_F(AppModelApplicationsTest, TheSearchTextFiltersByNameOrBundleIdentifierIgnoringCase) {
    startDiscovered({fixtureApplication("Zeta Notes", "/Applications/Zeta Notes.app", "com.acme.zeta"),
                     fixtureApplication("Äther", "/Applications/Äther.app", "org.example.aether"),
                     fixtureApplication("Plain", "/Applications/Plain.app")});
    // Reads the filter anew at each call, so the same lambda serves every search text below.
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& application : model->filteredApplications()) found.push_back(application.name);
        return found;
    };

    EXPECT_EQ(names().size(), 3u);
    // Matches nothing in the name Zeta Notes, only com.acme.zeta, and in the other case.
    AppModelTestAccess::set(model->searchText, "ACME");
    EXPECT_EQ(names(), std::vector<std::string>{"Zeta Notes"});
    // Both letters cases differ here, ä against Ä and TH against th, so folding ASCII letters
    // alone would not find Äther.
    AppModelTestAccess::set(model->searchText, "äTH");
    EXPECT_EQ(names(), std::vector<std::string>{"Äther"});
    // A single space is searched for as it stands and not trimmed to an empty text: it finds the
    // one name with a space in it, where an empty search text gives all three.
    AppModelTestAccess::set(model->searchText, " ");
    EXPECT_EQ(names(), std::vector<std::string>{"Zeta Notes"});
}

TEST_F(AppModelApplicationsTest, ARequestForSomethingThatIsNoBundleChangesOnlyTheStatus) {
    const auto alpha = fixtureApplication("Alpha", "/Applications/Alpha.app");
    startDiscovered({alpha});
    std::filesystem::create_directories(bench.home.path() + "/Downloads");
    std::ofstream(bench.home.path() + "/Downloads/Foo.app") << "not a folder";
    std::filesystem::create_directories(bench.home.path() + "/Downloads/Folder");

    // Three ways not to be a bundle: a plain file with the right extension, a path where nothing
    // exists, and a real folder without the extension. Each has to fail by itself, so neither the
    // extension nor the folder check can be dropped.
    for (const std::string& path : {bench.home.path() + "/Downloads/Foo.app", bench.home.path() + "/Downloads/Missing.app",
                                   bench.home.path() + "/Downloads/Folder"}) {
        // Set again in each round, so that a switch to the applications section would show for
        // each path.
        model->selectSection(AppModel::Section::history);
        model->presentForReview(FileURL::directory(path), false);

        EXPECT_EQ(model->statusMessage(), "That isn't an application bundle.") << path;
        EXPECT_EQ(model->selectedSection(), AppModel::Section::history);
        EXPECT_EQ(model->selectedApplicationID(), alpha.url);
        EXPECT_EQ(model->applications().size(), 1u);
        // The refusal comes at once: no analysis may be left waiting in the executor.
        EXPECT_EQ(bench.executor->waitingDetached(), 0u);
    }
}

TEST_F(AppModelApplicationsTest, ABundleOutsideTheListIsAddedInNameOrderAndAnalysed) {
    const auto alpha = fixtureApplication("Alpha", "/Applications/Alpha.app");
    const auto zulu = fixtureApplication("Zulu", "/Applications/Zulu.app");
    startDiscovered({alpha, zulu});
    const auto mango = bundle("Mango", "Downloads");
    // Seeded under the bundle's own path, which differs from the spelling requested below. The
    // finding only turns up if the model looks up the analysis by the cleaned path.
    bench.analyzer->snapshots[mango.url.path] = snapshotWithFindings(mango, 1);
    model->selectSection(AppModel::Section::orphans);

    // The detour through "." and ".." and the use of file instead of directory name the same
    // bundle as mango.url. The request has to end up with that one URL, or the selection and the
    // snapshot would not match the listed application.
    model->presentForReview(FileURL::file(bench.home.path() + "/Downloads/./Extra/../Mango.app"), false);
    // Before the drain the review is only queued, which makes the busy state and its status text
    // visible.
    EXPECT_TRUE(model->isWorking());
    EXPECT_EQ(model->statusMessage(), "Inspecting identity, receipts, and related files…");
    bench.executor->runUntilIdle();

    ASSERT_EQ(model->applications().size(), 3u);
    EXPECT_EQ(model->applications()[1].name, "Mango");
    EXPECT_EQ(model->selectedSection(), AppModel::Section::applications);
    EXPECT_EQ(model->selectedApplicationID(), mango.url);
    ASSERT_TRUE(model->snapshot().has_value());
    EXPECT_EQ(model->snapshot()->appURL, mango.url);
    // The finding is safeToRemove and would qualify; the false passed to presentForReview is what
    // keeps it unticked.
    EXPECT_TRUE(model->selectedFindingIDs().empty()) << "nothing is ticked for the user";
    EXPECT_EQ(model->statusMessage(), "Found 1 explained match. Nothing is selected automatically.");
    EXPECT_FALSE(model->isWorking());

    // The next discovery drops it again.
    model->loadApplications();
    // Mango was never in the discovery fake's list, so a reload brings back only Alpha and Zulu,
    // and the selection and snapshot of the dropped entry have to go too.
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->applications().size(), 2u);
    EXPECT_FALSE(model->selectedApplicationID().has_value());
    EXPECT_FALSE(model->snapshot().has_value());
}

TEST_F(AppModelApplicationsTest, AnExtensionInCapitalsIsAccepted) {
    // With nothing discovered the selection can only come from the path presented below.
    startDiscovered({});
    const std::string path = BundleBuilder(bench.home.path() + "/Foo.APP").identifier("com.example.foo").build();

    model->presentForReview(FileURL::directory(path), false);
    bench.executor->runUntilIdle();

    EXPECT_EQ(model->selectedApplicationID(), FileURL::directory(path));
    EXPECT_EQ(model->statusMessage(), "No related files found.");
}

TEST_F(AppModelApplicationsTest, ASystemApplicationIsShownButNeverAnalysed) {
    auto calculator = bundle("Calculator");
    // Set by hand because the bundle lies under the temporary home and not in a system folder. It
    // needs to exist on disk all the same, or the request would be refused as no bundle before the
    // protection counts.
    calculator.isSystemApplication = true;
    startDiscovered({calculator});

    model->presentForReview(calculator.url, false);

    EXPECT_EQ(model->selectedApplicationID(), calculator.url);
    EXPECT_EQ(model->statusLine(),
              (StatusLine{"Calculator is a protected system application and cannot be removed.", {"Calculator"}}));
    EXPECT_FALSE(model->isWorking());
    // No drain comes before these checks: the protected application is turned down within the
    // call, and nothing is queued that could analyse it later.
    EXPECT_EQ(bench.executor->waitingDetached(), 0u);
}

// Follows the number of analyses: 1 after the first review, 2 after the second, still 2 while a
// result card holds back the third, and 3 once that card is closed.
TEST_F(AppModelApplicationsTest, PresentingTheSelectedApplicationAgainResetsAndAnalysesItAgain) {
    const auto alpha = bundle("Alpha");
    startDiscovered({alpha});
    model->presentForReview(alpha.url, false);
    bench.executor->runUntilIdle();
    AppModelTestAccess::set(model->selectedFindingIDs, {"ticked"});

    model->presentForReview(alpha.url, false);
    // Ticks and snapshot are cleared within the call, before the new analysis has run, so old
    // ticks can never stand beside new findings.
    EXPECT_TRUE(model->selectedFindingIDs().empty());
    EXPECT_FALSE(model->snapshot().has_value());
    bench.executor->runUntilIdle();

    EXPECT_EQ(bench.analyzer->analysed.size(), 2u);
    EXPECT_TRUE(model->snapshot().has_value());

    // A result card not yet seen stays; the review waits until it is closed.
    AppModelTestAccess::set(model->removalOutcome, RemovalOutcome{});
    model->presentForReview(alpha.url, false);
    bench.executor->runUntilIdle();
    EXPECT_TRUE(model->removalOutcome().has_value());
    EXPECT_EQ(bench.analyzer->analysed.size(), 2u);
    // Closing the card releases the held review; the drain then runs it without a second request.
    model->dismissNotice(CVNotice::removalResult);
    bench.executor->runUntilIdle();
    EXPECT_EQ(bench.analyzer->analysed.size(), 3u);
}

TEST_F(AppModelApplicationsTest, PresentingAnApplicationEndsABulkPass) {
    const auto alpha = bundle("Alpha");
    const auto beta = bundle("Beta");
    startDiscovered({alpha, beta});
    model->selectBulkApps({alpha.url, beta.url});
    // The queue is planted at index 0 instead of being started with startBulkReview, so no
    // analysis of the pass is waiting that could blur the result.
    AppModelTestAccess::set(model->bulkQueue, BulkQueue{{alpha.url, beta.url}, 0, {}, {}});
    model->selectSection(AppModel::Section::bulk);

    model->presentForReview(beta.url, false);

    // Checked without a drain: queue, ticked applications and section are all given up before the
    // review's analysis runs. A queue that survived would treat the single review as a step of the
    // pass.
    EXPECT_FALSE(model->bulkQueue().has_value());
    EXPECT_TRUE(model->bulkSelectedAppIDs().empty());
    EXPECT_EQ(model->selectedSection(), AppModel::Section::applications);
    EXPECT_EQ(model->selectedApplicationID(), beta.url);
}

TEST_F(AppModelApplicationsTest, AReviewFromTheTrashWatcherTicksTheRecommendedFindings) {
    const auto alpha = bundle("Alpha");
    startDiscovered({alpha});
    auto snapshot = snapshotWithFindings(alpha, 2);
    // Leaves Alpha-0 as the only recommended finding of two, so the test tells ticking the
    // recommended ones from ticking them all.
    snapshot.findings[1].confidence = FindingConfidence::review;
    bench.analyzer->snapshots[alpha.url.path] = snapshot;

    model->presentForReview(alpha.url, true);
    bench.executor->runUntilIdle();

    EXPECT_EQ(model->selectedFindingIDs(), std::set<std::string>{"Alpha-0"});
    EXPECT_EQ(model->statusMessage(), "Found 2 explained matches. The recommended ones are ticked for your review.");

    // Nothing recommended: nothing ticked, and the status line says so.
    snapshot.findings[0].confidence = FindingConfidence::review;
    // The analyzer holds its own copy, so the changed snapshot has to be stored again to take
    // effect.
    bench.analyzer->snapshots[alpha.url.path] = snapshot;
    model->presentForReview(alpha.url, true);
    bench.executor->runUntilIdle();
    EXPECT_TRUE(model->selectedFindingIDs().empty());
    EXPECT_EQ(model->statusMessage(), "Found 2 explained matches. Nothing is selected automatically.");
}

TEST_F(AppModelApplicationsTest, ASupersededReviewTicksNothing) {
    const auto alpha = bundle("Alpha");
    const auto beta = bundle("Beta");
    startDiscovered({alpha, beta});
    bench.analyzer->snapshots[alpha.url.path] = snapshotWithFindings(alpha, 1);

    model->presentForReview(alpha.url, true);
    // Comes while Alpha's analysis is still queued. Its result belongs to an application no longer
    // shown and must be discarded when the drain delivers it.
    model->showApplication(beta.url);
    bench.executor->runUntilIdle();

    EXPECT_EQ(model->selectedApplicationID(), beta.url);
    // Beta has no snapshot because showing doesn't analyse. A snapshot here, or Alpha-0 among the
    // ticks, would be Alpha's late result; a busy flag still set would mean the superseded review
    // never cleared it.
    EXPECT_FALSE(model->snapshot().has_value());
    EXPECT_TRUE(model->selectedFindingIDs().empty());
    EXPECT_FALSE(model->isWorking());
}

TEST_F(AppModelApplicationsTest, ComingBackFromAnotherPaneRestoresOrDropsTheDetail) {
    const auto alpha = fixtureApplication("Alpha", "/Applications/Alpha.app");
    startDiscovered({alpha});
    model->analyzeSelected();
    bench.executor->runUntilIdle();

    // The application's own analysis is still the snapshot: its status line comes back.
    model->selectSection(AppModel::Section::history);
    model->showStatus("History");
    model->showApplication(alpha.url);
    EXPECT_EQ(model->selectedSection(), AppModel::Section::applications);
    EXPECT_EQ(model->statusMessage(), "No related files found.");
    EXPECT_TRUE(model->snapshot().has_value());

    // A pseudo snapshot of the orphans pane is dropped.
    AnalysisSnapshot orphans;
    // The root folder matches no application, and that mismatch with alpha.url is how the detail
    // can be told from Alpha's own analysis.
    orphans.appURL = FileURL::directory("/");
    model->selectSection(AppModel::Section::orphans);
    AppModelTestAccess::set(model->snapshot, orphans);
    AppModelTestAccess::set(model->selectedFindingIDs, {"orphan"});
    model->showApplication(alpha.url);
    EXPECT_FALSE(model->snapshot().has_value());
    EXPECT_TRUE(model->selectedFindingIDs().empty());
    // With no analysis left to describe, the status falls back to the discovery count.
    EXPECT_EQ(model->statusMessage(), "Found 1 application.");
}

TEST_F(AppModelApplicationsTest, DismissingNoticesLeavesTheOffersOnScreen) {
    startDiscovered({});
    AppModelTestAccess::set(model->removalOutcome, RemovalOutcome{});
    AppModelTestAccess::retryableFindings(*model).push_back(FileFinding{});
    AppModelTestAccess::lastRemovalSnapshot(*model) = AnalysisSnapshot{};
    AppModelTestAccess::set(model->putBackResult, PutBackResult{});
    AppModelTestAccess::set(model->deleteResult, DeleteResult{});
    AppModelTestAccess::pendingForceEmptyRows(*model).push_back(LeftoverRow{});
    AppModelTestAccess::set(model->neutralizeResult, BackgroundItemNeutralizeOutcome{});
    AppModelTestAccess::set(model->homebrewReconcileResult, HomebrewCaskUninstallResult{});
    // The two offers are planted beside the results because they ask for a decision still to be
    // made, where the cards above only report something finished. Dismissing has to clear the rows
    // and snapshot kept for a retry along with the cards, but neither offer.
    AppModelTestAccess::set(model->sentinelOffer, SentinelOffer{"OFFER", "Alpha", FileURL::directory("/t/Alpha.app"), std::nullopt});
    AppModelTestAccess::set(model->homebrewReconcileOffer, HomebrewReconcileOffer{"alpha", "Alpha"});

    model->dismissResultNotices();

    EXPECT_FALSE(model->removalOutcome().has_value());
    EXPECT_TRUE(AppModelTestAccess::retryableFindings(*model).empty());
    EXPECT_FALSE(AppModelTestAccess::lastRemovalSnapshot(*model).has_value());
    EXPECT_FALSE(model->putBackResult().has_value());
    EXPECT_FALSE(model->deleteResult().has_value());
    EXPECT_TRUE(AppModelTestAccess::pendingForceEmptyRows(*model).empty());
    EXPECT_FALSE(model->neutralizeResult().has_value());
    EXPECT_FALSE(model->homebrewReconcileResult().has_value());
    EXPECT_TRUE(model->sentinelOffer().has_value());
    EXPECT_TRUE(model->homebrewReconcileOffer().has_value());
}

}  // namespace
}  // namespace corvanta
