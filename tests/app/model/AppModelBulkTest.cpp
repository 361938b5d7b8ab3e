/*
 * Takes AppModel through bulk passes: ticking applications, reviewing them in turn, and skipping
 * or removing at each step. startBulkReview builds a queue in name order, and draining the
 * executor analyses the current application and ticks its recommended findings. From there
 * bulkAdvance skips to the next one, while a confirmed removal moves the pass on by itself once
 * its 750 ms delay is over. The fixture discovers four applications; the three that aren't system
 * ones each have one safe finding and one for review.
 */
#include <gtest/gtest.h>

#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

FileFinding finding(const std::string& id, FindingConfidence confidence, bool requiresAdministrator = false) {
    FileFinding made;
    made.id = id;
    made.url = FileURL::file("/Users/u/Library/" + id);
    made.confidence = confidence;
    // Evidence of this kind is what marks a finding as needing an administrator; without it the
    // list stays empty and the item counts as the user's own.
    if (requiresAdministrator)
        made.evidence.push_back({"E-" + id, EvidenceKind::requiresAdministrator, "Owned by root.", 0});
    return made;
}

class AppModelBulkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Discovery lists them out of name order; the pass must not depend on it.
        bench.discovery->applications = {gamma, alpha, system, beta};
        // Safari gets no findings, since a system application never enters a pass.
        for (const auto* app : {&alpha, &beta, &gamma}) {
            AnalysisSnapshot snapshot = bench.analyzer->analyze(*app);
            snapshot.findings = {finding(app->name + "-safe", FindingConfidence::safeToRemove),
                                 finding(app->name + "-review", FindingConfidence::review)};
            bench.analyzer->snapshots[app->url.path] = snapshot;
        }
        model = bench.makeModel();
        bench.executor->runUntilIdle();
    }

    // Only valid while a pass runs: it dereferences the optional, which is empty before
    // startBulkReview and after the last step.
    const BulkQueue& queue() const { return *model->bulkQueue(); }

    ModelTestBench bench;
    // The lower-case name is deliberate input for the name order: sorted by raw bytes it would
    // come after Beta and Gamma, while the pass has to put it first.
    InstalledApplication alpha = fixtureApplication("alpha", "/Applications/alpha.app", "com.example.alpha");
    InstalledApplication beta = fixtureApplication("Beta", "/Applications/Beta.app", "com.example.beta");
    InstalledApplication gamma = fixtureApplication("Gamma", "/Applications/Gamma.app", "com.example.gamma");
    InstalledApplication system = fixtureApplication("Safari", "/System/Applications/Safari.app", "com.apple.Safari");
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelBulkTest, TicksToggleButSystemAndUnknownApplicationsCannotBeTicked) {
    // Gamma appears twice and ends up unticked again, the system and the unknown application are
    // ignored, and Alpha alone remains.
    for (const auto& url : {gamma.url, system.url, FileURL::directory("/Applications/Gone.app"), alpha.url, gamma.url})
        model->toggleBulkApp(url);
    EXPECT_EQ(model->bulkSelectedAppIDs(), std::set<FileURL>{alpha.url});
}

TEST_F(AppModelBulkTest, APassOverNothingInstalledDoesNothing) {
    // Neither URL can be reviewed, so the queue would be empty. No pass starts then, and the
    // section stays where it was.
    model->startBulkReview({system.url, FileURL::directory("/Applications/Gone.app")});
    EXPECT_FALSE(model->bulkQueue().has_value());
    EXPECT_EQ(model->selectedSection(), AppModel::Section::applications);
    EXPECT_EQ(model->bulkProgressText(), "");
}

TEST_F(AppModelBulkTest, SkippingEveryApplicationReviewsThemInNameOrderThenFinishes) {
    model = bench.makeModel();
    bench.executor->runUntilIdle();
    AppModelTestAccess::set(model->leftovers, LeftoversScanState::accessDenied());
    // Read after the model's first load has drained, so that only the scans the pass causes are
    // counted.
    const int trashScansBefore = *bench.trashScans;
    for (const auto& url : {gamma.url, beta.url, alpha.url}) model->toggleBulkApp(url);
    const int discoveriesBefore = bench.discovery->calls;

    // Safari is dropped from the request before the queue is built, which is why the progress says
    // 3 and not 4.
    model->startBulkReview({gamma.url, system.url, beta.url, alpha.url});
    EXPECT_EQ(queue().appIDs, (std::vector<FileURL>{alpha.url, beta.url, gamma.url}));
    EXPECT_EQ(model->selectedSection(), AppModel::Section::bulk);
    EXPECT_EQ(model->bulkProgressText(), "Reviewing app 1 of 3");

    for (const auto* app : {&alpha, &beta, &gamma}) {
        bench.executor->runUntilIdle();
        EXPECT_EQ(model->selectedApplicationID(), app->url);
        const std::set<std::string> recommended{app->name + "-safe"};
        EXPECT_EQ(model->selectedFindingIDs(), recommended);
        // The recommended ticks are stored in the queue as soon as the analysis arrives, not only
        // when the user changes them.
        EXPECT_EQ(queue().perAppSelection.at(app->url), recommended);
        model->clearFindingSelection();  // the user unticks, then skips
        model->stashCurrentBulkSelection();
        // The entry has to exist and be empty: an application left with nothing ticked differs
        // from one not yet reached, for which at() would throw.
        EXPECT_TRUE(queue().perAppSelection.at(app->url).empty());
        model->bulkAdvance();
    }

    EXPECT_FALSE(model->bulkQueue().has_value());
    EXPECT_TRUE(model->bulkSelectedAppIDs().empty());
    EXPECT_EQ(model->selectedSection(), AppModel::Section::applications);
    EXPECT_EQ(model->bulkProgressText(), "");
    bench.executor->runUntilIdle();
    // One discovery and one Trash scan for the whole pass, queued when it ends; a refresh at each
    // of the three steps would give a higher count.
    EXPECT_EQ(bench.discovery->calls, discoveriesBefore + 1);
    EXPECT_EQ(*bench.trashScans, trashScansBefore + 1);
}

TEST_F(AppModelBulkTest, AConfirmedRemovalMarksTheApplicationAndMovesOnWithoutOfferOrTrashRescan) {
    model = bench.makeModel();
    bench.executor->runUntilIdle();
    AppModelTestAccess::set(model->leftovers, LeftoversScanState::accessDenied());
    const int trashScansBefore = *bench.trashScans;
    // A root-owned bundle that the prompt fake moves, so that outside a pass both would follow.
    FileFinding bundle = finding("alpha-bundle", FindingConfidence::review, true);
    bundle.url = alpha.url;
    bundle.kind = FindingKind::application;
    bench.analyzer->snapshots[alpha.url.path].findings.push_back(bundle);
    model->startBulkReview({alpha.url, beta.url});
    bench.executor->runUntilIdle();
    AppModelTestAccess::set(model->homebrewCaskToken, "alpha");
    AppModelTestAccess::set(model->selectedFindingIDs, {"alpha-safe", "alpha-bundle"});

    model->requestTrashConfirmation();
    model->confirmTrash();
    // The ticks are recorded at the moment of confirming, before the removal has run.
    EXPECT_EQ(queue().perAppSelection.at(alpha.url), (std::set<std::string>{"alpha-safe", "alpha-bundle"}));
    bench.executor->advance(750ms);

    EXPECT_EQ(queue().confirmedAppIDs, std::set<FileURL>{alpha.url});
    // The index counts from 0 and the progress text from 1, so index 1 reads as app 2 of 2.
    EXPECT_EQ(queue().index, 1);
    EXPECT_EQ(model->bulkProgressText(), "Reviewing app 2 of 2");
    EXPECT_EQ(model->selectedApplicationID(), beta.url);
    EXPECT_EQ(model->selectedFindingIDs(), std::set<std::string>{"Beta-safe"});
    EXPECT_FALSE(model->homebrewReconcileOffer().has_value());
    EXPECT_EQ(*bench.trashScans, trashScansBefore);
    // Only the root-owned bundle goes to the elevated mover, in a single batch; alpha-safe needs
    // no administrator and must not appear there.
    EXPECT_EQ(bench.elevatedMover->batches, std::vector<std::vector<FileURL>>{{alpha.url}});
}

TEST_F(AppModelBulkTest, ARemovalConfirmsItsOwnApplicationWhenThePassMovedOnMeanwhile) {
    model->startBulkReview({alpha.url, beta.url, gamma.url});
    bench.executor->runUntilIdle();
    AppModelTestAccess::set(model->selectedFindingIDs, {"alpha-safe"});
    model->requestTrashConfirmation();
    model->confirmTrash();
    // Runs what is ready but doesn't move the clock, so the removal stays in its delay while the
    // pass is advanced below.
    bench.executor->runUntilIdle();
    model->stashCurrentBulkSelection();
    model->bulkAdvance();  // Skip, while alpha's removal settles
    bench.executor->runUntilIdle();
    ASSERT_EQ(model->selectedApplicationID(), beta.url);

    bench.executor->advance(750ms);

    EXPECT_EQ(queue().confirmedAppIDs, std::set<FileURL>{alpha.url});
    // Skipping already took the pass from 0 to 1, so the finished removal must not advance it
    // again. Gamma is queued so that a second advance would show as index 2 and not simply end the
    // pass.
    EXPECT_EQ(queue().index, 1);
    EXPECT_EQ(model->selectedApplicationID(), beta.url);
}

TEST_F(AppModelBulkTest, TheRecommendedSelectionIsSafeUnprotectedUserItemsOfAStoppedApplication) {
    AnalysisSnapshot snapshot;
    FileFinding isProtected = finding("protected", FindingConfidence::safeToRemove);
    isProtected.isProtectedLocation = true;
    // Besides the one that qualifies, each finding fails in a single respect: protected location,
    // administrator needed, or confidence too low. If one condition were lost, its id would turn
    // up in the result.
    snapshot.findings = {finding("safe", FindingConfidence::safeToRemove), isProtected,
                         finding("root", FindingConfidence::safeToRemove, true),
                         finding("probably", FindingConfidence::probablyLeftover)};
    EXPECT_EQ(AppModel::bulkRecommendedSelection(snapshot), std::set<std::string>{"safe"});
    // A running application empties the recommendation, even for the finding that qualified a
    // moment ago.
    snapshot.isApplicationRunning = true;
    EXPECT_TRUE(AppModel::bulkRecommendedSelection(snapshot).empty());
}

TEST_F(AppModelBulkTest, TheBulkStatusCountsTheApplications) {
    model->showBulkStatus();
    EXPECT_EQ(model->statusMessage(), "Found 4 applications.");
}

}  // namespace
}  // namespace corvanta
