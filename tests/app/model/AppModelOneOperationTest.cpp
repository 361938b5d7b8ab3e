/*
 * Checks that a removal stays tied to the application it was confirmed for, whatever else is asked
 * meanwhile, and that a journal on disk lets the next start record a removal cut short. Most tests
 * begin with startWithAlphaTicked, which leaves Alpha reviewed with two ticked items and an
 * observer on the model. They then confirm, advance the bench's executor by 750 ms, the settle
 * before the rescan, and look at what the model holds. The observer fills offeredTokens and
 * foreignSnapshotsShown along the way, so these also tell what appeared briefly between two
 * checks.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kit/removal/JournalRecovery.h"
#include "kit/removal/RemovalJournal.h"
#include "platform/foundation/Uuid.h"
#include "testing/BundleBuilder.h"
#include "testing/ChildProcess.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// One removal acts on one application: what its confirmation showed. Reviews asked for meanwhile
// wait, and the record of what moved outlives a killed process.
class AppModelOneOperationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No model is made here, because some tests must put a journal on disk or run a child
        // process before one exists in this process.
        alpha = bundle("Alpha");
        beta = bundle("Beta");
        bench.discovery->applications = {alpha, beta};
        AnalysisSnapshot betaSnapshot = bench.analyzer->analyze(beta);
        // Beta has a file of its own, so a removal that strayed to Beta would have something to
        // move and would show in movedURLs.
        betaSnapshot.findings = {userFile("beta.plist")};
        bench.analyzer->snapshots[beta.url.path] = betaSnapshot;
    }

    InstalledApplication bundle(const std::string& name) const { return bundledApplication(bench, name); }

    FileFinding userFile(const std::string& name) const {
        return userPreferenceFinding(bench, name, idOf(name));
    }

    // Identifiers as the analyzer makes them, so that the records holding them can be read back.
    std::string idOf(const std::string& name) const {
        // try_emplace inserts only for a name not seen before. A second idOf("alpha.plist")
        // therefore returns the first identifier, and a test can tick a finding by its name. The
        // map is mutable because the const helpers fill it on demand.
        auto [entry, added] = ids.try_emplace(name);
        if (added) entry->second = makeUuidString();
        return entry->second;
    }

    FileFinding alphaBundle() const {
        FileFinding finding;
        finding.id = idOf("Alpha.app");
        finding.url = alpha.url;
        finding.kind = FindingKind::application;
        finding.confidence = FindingConfidence::safeToRemove;
        finding.diskIdentity = DiskIdentity::current(finding.url);
        return finding;
    }

    // Alpha analysed with its bundle and one file, all ticked, installed as the cask "alpha".
    void startWithAlphaTicked() {
        model = bench.makeModel();
        // Start-up discovery has to finish first, so that the model knows Alpha when its review is
        // asked for.
        bench.executor->runUntilIdle();
        AnalysisSnapshot snapshot = bench.analyzer->analyze(alpha);
        snapshot.id = makeUuidString();
        snapshot.findings = {userFile("alpha.plist"), alphaBundle()};
        // Stored before presentForReview, so that the analysis which the review starts can answer
        // with these two findings.
        bench.analyzer->snapshots[alpha.url.path] = snapshot;
        model->presentForReview(alpha.url, false);
        bench.executor->runUntilIdle();
        // The token and the ticks are written once the review has settled; written earlier, they
        // could be replaced by its analysis.
        AppModelTestAccess::set(model->homebrewCaskToken, "alpha");
        AppModelTestAccess::set(model->selectedFindingIDs, {idOf("alpha.plist"), idOf("Alpha.app")});
        // Whatever the window could have shown at any moment.
        watch = model->observeWillChange([this] {
            // A set keeps one entry per token, so a final {"alpha"} means that no other cask was
            // on offer at any observed change.
            if (const auto& offer = model->homebrewReconcileOffer()) offeredTokens.insert(offer->caskToken);
            // No test here removes anything of Beta's. A REANALYSIS- snapshot seen while Beta is
            // selected is therefore Alpha's rescan shown under the wrong application.
            if (model->snapshot() && model->selectedApplicationID() == beta.url &&
                model->snapshot()->id.starts_with("REANALYSIS-")) {
                ++foreignSnapshotsShown;
            }
        });
    }

    // Beta's review was held back; the removal moves Alpha's items only, shows Alpha's rescan, its
    // result card and offers Alpha's cask, and Beta's review runs once both cards have been closed.
    void expectBetaWaitsForAlphasRemoval() {
        // The caller must already have confirmed the removal and asked for Beta's review. This run
        // does what is due now but does not pass the 750 ms settle, so the next checks look at the
        // model in mid-removal.
        bench.executor->runUntilIdle();
        EXPECT_EQ(model->selectedApplicationID(), alpha.url);
        ASSERT_TRUE(model->queuedHandoff().has_value());
        EXPECT_EQ(model->queuedHandoff()->appURL, beta.url);

        bench.executor->advance(750ms);

        // The whole set is compared, so a missing Alpha item fails just as an extra item of Beta's
        // does.
        EXPECT_EQ(movedURLs(),
                  (std::set<FileURL>{FileURL::file(bench.home.path() + "/Library/Preferences/alpha.plist"), alpha.url}));
        EXPECT_EQ(offeredTokens, std::set<std::string>{"alpha"});
        EXPECT_EQ(foreignSnapshotsShown, 0);
        EXPECT_EQ(model->activeNotice(), CVNotice::removalResult);
        // Neither the result card nor the held review moves on with time alone; it takes the
        // dismissal below.
        bench.executor->advance(1h);
        EXPECT_EQ(model->activeNotice(), CVNotice::removalResult);
        EXPECT_EQ(model->selectedApplicationID(), alpha.url);
        model->dismissNotice(CVNotice::removalResult);
        bench.executor->runUntilIdle();
        // The review would take the Homebrew offer away: it is seen first too.
        EXPECT_EQ(model->activeNotice(), CVNotice::homebrewOffer);
        EXPECT_EQ(model->selectedApplicationID(), alpha.url);
        model->dismissNotice(CVNotice::homebrewOffer);
        bench.executor->runUntilIdle();
        EXPECT_FALSE(model->queuedHandoff().has_value());
        EXPECT_EQ(model->selectedApplicationID(), beta.url);
        ASSERT_TRUE(model->snapshot().has_value());
        EXPECT_EQ(model->snapshot()->appURL, beta.url);
        EXPECT_FALSE(model->isWorking());
    }

    std::set<FileURL> movedURLs() const {
        // Locations from all history records go into one set, so an item recorded twice counts
        // once.
        std::set<FileURL> moved;
        for (const auto& record : model->historyRecords()) {
            for (const auto& operation : record.operations) moved.insert(operation.originalURL);
        }
        return moved;
    }

    ModelTestBench bench;
    InstalledApplication alpha;
    InstalledApplication beta;
    std::unique_ptr<AppModel> model;
    mutable std::map<std::string, std::string> ids;
    // Declared after model and so destroyed before it: the subscription goes while the model it
    // watches still exists.
    Subscription watch;
    std::set<std::string> offeredTokens;
    int foreignSnapshotsShown = 0;
};

TEST_F(AppModelOneOperationTest, AHandOffWhileTheConfirmationIsOpenWaitsForTheRemoval) {
    startWithAlphaTicked();
    model->requestTrashConfirmation();
    model->presentForReview(beta.url, false);
    // Checked without running the executor: the request must not change the selection even for a
    // moment, as the open dialog is about Alpha.
    EXPECT_EQ(model->selectedApplicationID(), alpha.url);
    model->confirmTrash();
    expectBetaWaitsForAlphasRemoval();
}

TEST_F(AppModelOneOperationTest, AHandOffDuringTheSettleWaitsForTheRemoval) {
    startWithAlphaTicked();
    model->requestTrashConfirmation();
    model->confirmTrash();
    bench.executor->runUntilIdle();
    // This message shows that the removal has reached its settle. No dialog is open any more, so
    // it is the running removal that has to hold the review back.
    ASSERT_EQ(model->statusMessage(), "Waiting briefly for background activity, then rescanning…");
    model->presentForReview(beta.url, true);
    expectBetaWaitsForAlphasRemoval();
}

TEST_F(AppModelOneOperationTest, TheFollowUpHoldsNoHandOffBackAndACancelledDialogLetsItThrough) {
    startWithAlphaTicked();
    model->requestTrashConfirmation();
    model->presentForReview(beta.url, false);
    // Cancelling starts no removal, so nothing is left to hold Beta's review.
    model->cancelTrashConfirmation();
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->selectedApplicationID(), beta.url);

    model->presentForReview(alpha.url, false);
    bench.executor->runUntilIdle();
    // Alpha was reviewed afresh, so its items are ticked again by hand.
    AppModelTestAccess::set(model->selectedFindingIDs, {idOf("alpha.plist"), idOf("Alpha.app")});
    model->requestTrashConfirmation();
    model->confirmTrash();
    bench.executor->advance(750ms);
    // The next timer being 20 s away shows that the settle is over and that the follow-up is still
    // pending.
    ASSERT_EQ(bench.executor->nextDelay(), 20s);

    // Within the 20 s before the follow-up, once the result card is closed, a review is presented at once.
    model->dismissNotice(CVNotice::removalResult);
    model->presentForReview(beta.url, false);
    // The executor is not run before this check: with nothing to wait for, the review is presented
    // within the call itself.
    EXPECT_EQ(model->selectedApplicationID(), beta.url);
    EXPECT_FALSE(model->queuedHandoff().has_value());
}

TEST_F(AppModelOneOperationTest, TheConfirmationActsOnWhatItShowedWhenItOpened) {
    startWithAlphaTicked();
    model->requestTrashConfirmation();
    // The selection and token change under the open dialog (a late analysis, a stray write).
    AppModelTestAccess::set(model->selectedFindingIDs, {idOf("alpha.plist")});
    AppModelTestAccess::set(model->homebrewCaskToken, "other");
    model->confirmTrash();
    bench.executor->advance(750ms);

    // One item was ticked when the dialog was confirmed, yet two moved: the removal used the two
    // ticked when it opened. The offer likewise names alpha, not "other".
    EXPECT_EQ(movedURLs().size(), 2u);
    EXPECT_EQ(offeredTokens, std::set<std::string>{"alpha"});
    ASSERT_TRUE(model->homebrewReconcileOffer().has_value());
    EXPECT_EQ(model->homebrewReconcileOffer()->appName, "Alpha");
}

TEST_F(AppModelOneOperationTest, ALateResultLeavesAnotherSelectedApplicationAlone) {
    startWithAlphaTicked();
    model->requestTrashConfirmation();
    model->confirmTrash();
    // Stops in the settle: Alpha's removal is confirmed, but its rescan has not come in yet.
    bench.executor->runUntilIdle();
    // The user picks Beta in the sidebar during the settle and analyses it.
    model->showApplication(beta.url);
    model->analyzeSelected();
    bench.executor->runUntilIdle();
    // Set after Beta's analysis has finished, so that a token of Beta's is in place for Alpha's
    // late result to leave alone.
    AppModelTestAccess::set(model->homebrewCaskToken, "beta");

    bench.executor->advance(750ms);

    EXPECT_EQ(model->selectedApplicationID(), beta.url);
    ASSERT_TRUE(model->snapshot().has_value());
    EXPECT_EQ(model->snapshot()->appURL, beta.url);
    EXPECT_EQ(model->homebrewCaskToken(), "beta");
    // Beta keeps its snapshot and token, but Alpha's cask is still offered, because the offer
    // belongs to the removal and not to the selection.
    ASSERT_TRUE(model->homebrewReconcileOffer().has_value());
    EXPECT_EQ(model->homebrewReconcileOffer()->caskToken, "alpha");
    EXPECT_EQ(foreignSnapshotsShown, 0);
}

TEST_F(AppModelOneOperationTest, TheHomebrewConfirmationRunsTheCaskItOpenedFor) {
    startWithAlphaTicked();
    model->requestTrashConfirmation();
    model->confirmTrash();
    bench.executor->advance(750ms);
    model->requestHomebrewReconcile();
    // The offer is swapped under the open confirmation. Reading it again on confirming would name
    // beta in the command and in the status line.
    AppModelTestAccess::set(model->homebrewReconcileOffer, HomebrewReconcileOffer{"beta", "Beta"});
    // The prepared answer is for the uninstall of alpha, the cask that the confirmation was opened
    // for.
    bench.commandRunner->answer({"/usr/local/bin/brew", "uninstall", "--cask", "--force", "alpha"}, "done");
    model->confirmHomebrewReconcile();
    bench.executor->runUntilIdle();

    EXPECT_EQ(model->statusMessage(), "Homebrew records updated for alpha.");
}

TEST_F(AppModelOneOperationTest, WorkingLastsUntilTheLastOfTwoOverlappingFlowsEnds) {
    model = bench.makeModel();
    bench.executor->runUntilIdle();
    model->analyzeSelected();
    model->scanLeftovers();
    ASSERT_EQ(bench.executor->waitingDetached(), 2u);

    // Runs one flow to its end, first its detached part and then its step on the main queue, while
    // the other still waits. A plain flag cleared by the first flow to finish would already read
    // false here.
    ASSERT_TRUE(bench.executor->runNextDetached());
    ASSERT_TRUE(bench.executor->runNextOnMain());
    EXPECT_TRUE(model->isWorking());

    bench.executor->runUntilIdle();
    EXPECT_FALSE(model->isWorking());
}

TEST_F(AppModelOneOperationTest, OrphansThatWentToTheTrashLeaveTheirGroupsAtOnce) {
    model = bench.makeModel();
    bench.executor->runUntilIdle();
    const FileFinding gone = userFile("gone.plist");
    const FileFinding stays = userFile("stays.plist");
    const FileFinding alone = userFile("alone.plist");
    // The groups are written directly, so the test needs no scan.
    AppModelTestAccess::set(model->orphanGroups, {OrphanGroup{"com.example.old", {gone, stays}}, OrphanGroup{"com.example.lone", {alone}}});
    model->selectSection(AppModel::Section::orphans);
    model->showOrphanResults();
    AppModelTestAccess::set(model->selectedOrphanID, "com.example.lone");
    // Ticks one of the two findings in the first group and the single finding in the second.
    AppModelTestAccess::set(model->selectedFindingIDs, {gone.id, alone.id});

    model->requestTrashConfirmation();
    model->confirmTrash();
    bench.executor->advance(750ms);

    // The first group goes from {gone, stays} to {stays}. The second loses its single finding and
    // is dropped, and the selection that pointed at it is cleared.
    ASSERT_EQ(model->orphanGroups().size(), 1u);
    EXPECT_EQ(model->orphanGroups()[0].findings, std::vector<FileFinding>{stays});
    EXPECT_EQ(model->selectedOrphanID(), std::nullopt);
    // Built again from the groups, the pane must not bring back the two findings that were moved.
    model->showOrphanResults();
    EXPECT_EQ(model->snapshot()->findings, std::vector<FileFinding>{stays});
}

// Moves the first item, then the process dies as a force quit kills it.
class KilledAfterFirstMove final : public TrashMoving {
public:
    explicit KilledAfterFirstMove(std::shared_ptr<const TrashMoving> mover) : mover_(std::move(mover)) {}
    Result<std::optional<FileURL>, TrashMoveError> moveToTrash(const FileURL& url) const override {
        // The first call sees 0 and moves its item. The second sees 1 and kills the process before
        // its move, so the second file stays. SIGKILL cannot be caught: no destructor or other
        // cleanup runs, and what is left is what had reached the disk.
        if (moves_++ > 0) ::kill(::getpid(), SIGKILL);
        return mover_->moveToTrash(url);
    }

private:
    std::shared_ptr<const TrashMoving> mover_;
    mutable int moves_ = 0;
};

TEST_F(AppModelOneOperationTest, AKilledRemovalLeavesAJournalThatTheNextStartRecords) {
    const FileFinding first = userFile("first.plist");
    const FileFinding second = userFile("second.plist");
    // The child is another process, so its model and memory are lost to this one and what it
    // leaves is on disk. Both findings are made beforehand, so parent and child agree on their
    // paths and identifiers.
    const int status = runInChild([&] {
        auto dependencies = bench.dependencies();
        // The argument is read before the assignment, so the new mover wraps the original one and
        // the first move is a real one.
        dependencies.removalRunner.trashService.mover =
            std::make_shared<KilledAfterFirstMove>(dependencies.removalRunner.trashService.mover);
        AppModel child(std::move(dependencies), bench.environment());
        bench.executor->runUntilIdle();
        AnalysisSnapshot snapshot = bench.analyzer->analyze(alpha);
        snapshot.id = makeUuidString();
        snapshot.findings = {first, second};
        // Called directly, with no review or confirmation, as this test is about the moves and
        // their journal.
        child.executeRemoval({first, second}, snapshot, "Moving selected items to Trash…");
        bench.executor->runUntilIdle();
        // Reached only if the kill did not happen; the status is then not -1 and the test stops.
        return 0;
    });
    ASSERT_EQ(status, -1) << "the child was to be killed";
    EXPECT_FALSE(std::filesystem::exists(first.url.path));
    EXPECT_TRUE(std::filesystem::exists(second.url.path));

    // A new model on the same folders plays the next start, where the journal is read and turned
    // into a record.
    model = bench.makeModel();
    bench.executor->runUntilIdle();

    ASSERT_EQ(model->historyRecords().size(), 1u);
    const UninstallRecord& record = model->historyRecords()[0];
    EXPECT_EQ(record.identity.name, "Alpha");
    // One operation, because the process died before the second move: the record lists what moved,
    // not what was planned.
    ASSERT_EQ(record.operations.size(), 1u);
    EXPECT_EQ(record.operations[0].originalURL, first.url);
    ASSERT_TRUE(record.operations[0].trashedURL.has_value());
    EXPECT_TRUE(std::filesystem::exists(record.operations[0].trashedURL->path));
    EXPECT_FALSE(record.backgroundServiceOperations.has_value());
    EXPECT_FALSE(JournalRecovery::anyLeft(bench.supportFolder()));
    // It is recorded once, not at every start.
    model = bench.makeModel();
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->historyRecords().size(), 1u);
}

TEST_F(AppModelOneOperationTest, AJournalOfARemovalKilledBeforeAnyMoveLeavesNoRecord) {
    AnalysisSnapshot snapshot = bench.analyzer->analyze(alpha);
    snapshot.id = makeUuidString();
    // A journal that was started but holds no move, as after a kill between the start and the
    // first item.
    ASSERT_TRUE(RemovalJournal::start(bench.supportFolder(), makeUuidString(), snapshot, bench.executor->now()));

    model = bench.makeModel();
    bench.executor->runUntilIdle();

    EXPECT_TRUE(model->historyRecords().empty());
    EXPECT_FALSE(JournalRecovery::anyLeft(bench.supportFolder()));
    // With nothing to record, recovery removes the journal without creating a history file.
    EXPECT_FALSE(std::filesystem::exists(bench.supportFolder() + "/history.json"));
}

TEST_F(AppModelOneOperationTest, AFinishedRemovalLeavesNoJournal) {
    startWithAlphaTicked();
    model->requestTrashConfirmation();
    model->confirmTrash();
    bench.executor->runUntilIdle();
    // During the settle the journal is still on disk while the history record is yet to come, so a
    // kill at this point would leave something to recover. It is gone once the record has been
    // made.
    EXPECT_TRUE(JournalRecovery::anyLeft(bench.supportFolder()));

    bench.executor->advance(750ms);
    EXPECT_EQ(model->historyRecords().size(), 1u);
    EXPECT_FALSE(JournalRecovery::anyLeft(bench.supportFolder()));
}

}  // namespace
}  // namespace corvanta
