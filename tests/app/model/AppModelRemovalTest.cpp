/*
 * Drives an AppModel through whole removals on a test bench whose executor moves time forward when
 * told to, then checks which mover received which items, what the history record holds and what
 * the user is told. A test prepares the bench, builds the model with start(), installs a canned
 * snapshot and ticks its findings with analyse(), then confirms and passes the settle pause with
 * removeSelected(). Canned answers have to be in place before the step that reads them. Findings
 * marked as root-owned go to fake movers, while the user's files are real ones under the bench's
 * home. The last test checks the Homebrew token rule with no bench.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "kit/analysis/ChangedSinceAnalysis.h"
#include "testing/BundleBuilder.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// Builds the answer a mover gives for an item it could not move: no trashed URL, and an id taken
// from the last path component, so /Applications/One.app gives "FAILED-One.app". The reason
// matters as much as the sentence, since the model picks its next route from it.
TrashOperation failedOperation(const FileURL& url, const std::string& sentence, RemovalFailureReason reason) {
    return TrashOperation{.id = "FAILED-" + url.lastPathComponent(),
                          .originalURL = url,
                          .trashedURL = std::nullopt,
                          .succeeded = false,
                          .errorDescription = sentence,
                          .failureReason = reason};
}

// Shared ground for the removal tests: one application, Alpha, that has a folder on disk, and a
// second, Beta, that is merely listed by discovery.
class AppModelRemovalTest : public ::testing::Test {
protected:
    // Alpha's folder has to be real because bundle() sends it through the ordinary Trash route,
    // and the follow-up test later looks at whether that path exists.
    void SetUp() override {
        std::filesystem::create_directories(appPath() + "/Contents");
        alpha = fixtureApplication("Alpha", appPath(), "com.example.alpha");
        bench.discovery->applications = {alpha, beta};
    }

    // Call it after the bench is set up, because discovery runs here. Alpha must end up selected,
    // as analyse() works on whatever is selected. A failed ASSERT in this helper returns from the
    // helper alone; the test body carries on.
    void start() {
        model = bench.makeModel();
        bench.executor->runUntilIdle();
        ASSERT_EQ(model->selectedApplicationID(), alpha.url);
    }

    std::string appPath() const { return bench.home.path() + "/Applications/Alpha.app"; }

    // A file of the user's that the ordinary Trash service moves; pinned to what is on disk now.
    FileFinding userFile(const std::string& name) const {
        // The file is written before its identity is read at the end; the other way round there
        // would be nothing to pin, and the check for items changed since the analysis would have
        // no basis.
        const std::string folder = bench.home.path() + "/Library/Application Support";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + name) << "data";
        FileFinding finding;
        finding.id = "ID-" + name;
        finding.url = FileURL::file(folder + "/" + name);
        finding.kind = FindingKind::applicationSupport;
        finding.confidence = FindingConfidence::safeToRemove;
        finding.diskIdentity = DiskIdentity::current(finding.url);
        return finding;
    }

    // An item owned by root; only the fake movers handle it, so it need not exist.
    static FileFinding rootOwned(const std::string& path, FindingKind kind) {
        FileFinding finding;
        finding.id = "ID-" + paths::lastPathComponent(path);
        finding.url = kind == FindingKind::application ? FileURL::directory(path) : FileURL::file(path);
        finding.kind = kind;
        finding.confidence = FindingConfidence::review;
        // This evidence is the finding's one statement that administrator rights are needed. The
        // path cannot tell, since rootOwned(appPath(), ...) names a folder the test made itself.
        finding.evidence.push_back({"E-" + finding.id, EvidenceKind::requiresAdministrator, "Owned by root.", 0});
        return finding;
    }

    // Alpha's bundle without administrator evidence, so it takes the ordinary route and its folder
    // really leaves appPath().
    FileFinding bundle() const {
        FileFinding finding;
        finding.id = "ID-bundle";
        finding.url = alpha.url;
        finding.kind = FindingKind::application;
        finding.confidence = FindingConfidence::safeToRemove;
        return finding;
    }

    // Starts from the analyzer's own answer for Alpha so that the identity and application URL
    // fit, then replaces the findings. Each result is called "PRE"; a test that must tell two
    // snapshots apart gives the second another id, such as "POST" or "LATER".
    AnalysisSnapshot snapshotWith(std::vector<FileFinding> findings) const {
        AnalysisSnapshot snapshot = bench.analyzer->analyze(alpha);
        snapshot.id = "PRE";
        snapshot.findings = std::move(findings);
        return snapshot;
    }

    // Analyses Alpha with these findings and ticks them all.
    void analyse(std::vector<FileFinding> findings) {
        // The snapshot is stored under Alpha's path first, because analyzeSelected() fetches it
        // from there once the executor runs.
        bench.analyzer->snapshots[alpha.url.path] = snapshotWith(std::move(findings));
        model->analyzeSelected();
        bench.executor->runUntilIdle();
        std::set<std::string> all;
        for (const auto& finding : model->snapshot()->findings) all.insert(finding.id);
        // Ticks are set directly, so findings of review confidence are included whatever the
        // analysis itself preselects.
        AppModelTestAccess::set(model->selectedFindingIDs, all);
    }

    // Confirms the dialog and lets the removal run through its settle pause.
    void removeSelected() {
        // Confirming just queues the work. Advancing by 750 ms both runs the moves and ends the
        // settle pause, after which the rescan happens and the record appears in the history.
        model->requestTrashConfirmation();
        model->confirmTrash();
        bench.executor->advance(750ms);
    }

    // An enabled helper is half of what the password-free route needs; the user must also be
    // allowed to use it, which bench.passwordFree.mayUseHelper decides.
    void makePasswordFreeReady() { bench.helperManager->currentStatus = LoginItemStatus::enabled; }

    // Declared before the model so that it is destroyed after it: members go in reverse order, and
    // the model works with the bench's executor and fakes.
    ModelTestBench bench;
    InstalledApplication alpha;
    InstalledApplication beta = fixtureApplication("Beta", "/Applications/Beta.app", "com.example.beta");
    std::unique_ptr<AppModel> model;
};

// Three items take three ways: the user's file goes through the ordinary service, the bundle
// through the administrator prompt, and the receipt is refused without reaching a mover. They are
// analysed as receipt, bundle, file but recorded as file, bundle, receipt, so the record follows
// the order of the routes and not that of the findings.
TEST_F(AppModelRemovalTest, WithoutPasswordFreeTheBundleGoesThroughThePromptAndReceiptsAreRefused) {
    start();
    const FileFinding file = userFile("alpha.plist");
    const FileFinding rootBundle = rootOwned(appPath(), FindingKind::application);
    const FileFinding receipt = rootOwned("/var/db/receipts/com.example.alpha.bom", FindingKind::installerReceipt);
    analyse({receipt, rootBundle, file});
    // A copy, because the rescan after the removal replaces the model's snapshot and the record
    // must still match the one from before.
    const AnalysisSnapshot pre = *model->snapshot();
    std::optional<SentinelSharedState> sharedStateAtMove;
    // Reads the shared store from inside the mover, which shows that the self move is written
    // before the bundle moves and not afterwards. The real answer still comes from the fallback
    // mover.
    bench.elevatedMover->answer = [&, fallback = FakeAdminMover{}](const std::vector<FileURL>& urls) mutable {
        sharedStateAtMove = AppModelTestAccess::sentinelSharedStore(*model).load();
        return fallback.moveToTrash(urls);
    };

    model->requestTrashConfirmation();
    model->confirmTrash();
    // Confirming closes the dialog and sets the status at once, yet nothing has moved until the
    // executor runs.
    EXPECT_FALSE(model->pendingTrashConfirmation());
    EXPECT_TRUE(model->isWorking());
    EXPECT_EQ(model->statusMessage(), "Moving selected items to Trash…");
    EXPECT_TRUE(std::filesystem::exists(file.url.path));

    // Runs what is ready without moving the clock, so the moves are done and the model now waits
    // in its settle pause. The record is written after the rescan, hence the empty history.
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->statusMessage(), "Waiting briefly for background activity, then rescanning…");
    EXPECT_TRUE(model->historyRecords().empty());
    // Swapped in during the pause, so the rescan returns a snapshot that differs from the earlier
    // one by its id.
    AnalysisSnapshot post = snapshotWith({});
    post.id = "POST";
    bench.analyzer->snapshots[alpha.url.path] = post;
    bench.executor->advance(750ms);

    // One batch with the bundle alone: the receipt is not passed to the prompt as a substitute
    // route.
    EXPECT_EQ(bench.elevatedMover->batches, std::vector<std::vector<FileURL>>{{rootBundle.url}});
    EXPECT_TRUE(bench.helperMover->batches.empty());
    EXPECT_TRUE(bench.receiptMover->batches.empty());
    ASSERT_TRUE(sharedStateAtMove.has_value());
    ASSERT_EQ(sharedStateAtMove->selfMoves.size(), 1u);
    EXPECT_EQ(sharedStateAtMove->selfMoves[0].bundlePath, appPath());
    ASSERT_EQ(AppModelTestAccess::selfMovedApps(*model).size(), 1u);
    EXPECT_EQ(AppModelTestAccess::selfMovedApps(*model)[0].bundlePath, appPath());

    ASSERT_EQ(model->historyRecords().size(), 1u);
    const UninstallRecord& record = model->historyRecords().front();
    ASSERT_EQ(record.operations.size(), 3u);
    EXPECT_EQ(record.operations[0].originalURL, file.url);
    EXPECT_TRUE(record.operations[0].succeeded);
    EXPECT_EQ(record.operations[1].originalURL, rootBundle.url);
    EXPECT_TRUE(record.operations[1].succeeded);
    EXPECT_EQ(record.operations[2].originalURL, receipt.url);
    EXPECT_FALSE(record.operations[2].succeeded);
    EXPECT_EQ(record.operations[2].errorDescription,
              "Finish password-free setup (Settings) to remove installer receipts.");
    EXPECT_EQ(record.operations[2].failureReason, RemovalFailureReason::needsAdministrator);
    EXPECT_EQ(record.preRemovalSnapshot, pre);
    EXPECT_EQ(record.postRemovalSnapshot, post);
    EXPECT_EQ(model->snapshot(), post);
    EXPECT_FALSE(std::filesystem::exists(file.url.path));

    ASSERT_TRUE(model->removalOutcome().has_value());
    EXPECT_EQ(model->removalOutcome()->summary(), "Moved 2 items; 1 couldn't be moved to Trash.");
    EXPECT_TRUE(model->removalOutcome()->needsAdministrator());
    // The refused receipt is what a retry would take up; the two moved items are not offered
    // again.
    EXPECT_EQ(AppModelTestAccess::retryableFindings(*model), std::vector<FileFinding>{receipt});
    EXPECT_EQ(AppModelTestAccess::lastRemovalSnapshot(*model), pre);
    EXPECT_TRUE(model->selectedFindingIDs().empty());
    EXPECT_FALSE(model->homebrewReconcileOffer().has_value());
    // One call comes from start(), the second from the removal.
    EXPECT_EQ(bench.discovery->calls, 2);  // rediscovered after the removal
}

// The helper serves only users who may administer the machine; anyone else gets the prompt.
TEST_F(AppModelRemovalTest, AUserOutsideTheAdministratorsTakesThePromptRouteWhateverIsInstalled) {
    makePasswordFreeReady();
    // Overrules the enabled helper set just above, so readiness comes out as unavailable.
    bench.passwordFree.mayUseHelper = [] { return false; };
    start();
    const FileFinding rootBundle = rootOwned("/Applications/One.app", FindingKind::application);
    analyse({rootBundle});
    // Opens the dialog just to read the readiness it captured; removeSelected() below requests it
    // again before confirming.
    model->requestTrashConfirmation();
    EXPECT_EQ(model->pendingHelperReadiness(), HelperReadiness::unavailable);
    EXPECT_FALSE(model->pendingPasswordFreeReady());

    removeSelected();

    EXPECT_EQ(bench.elevatedMover->batches, std::vector<std::vector<FileURL>>{{rootBundle.url}});
    EXPECT_TRUE(bench.helperMover->batches.empty());
}

// The helper gets One, Two and Three as one batch and fails to be reached for the first and third.
// Those two go to the prompt as a second batch, and the prompt's results take the places of the
// helper's at positions 0 and 2, while Two keeps its result at position 1. The receipt, ticked
// between Two and Three, has its own mover and is recorded last.
TEST_F(AppModelRemovalTest, ItemsTheHelperCannotReachGoOnceThroughThePromptInPlace) {
    makePasswordFreeReady();
    start();
    const FileFinding one = rootOwned("/Applications/One.app", FindingKind::application);
    const FileFinding two = rootOwned("/Applications/Two.app", FindingKind::application);
    const FileFinding three = rootOwned("/Applications/Three.app", FindingKind::application);
    const FileFinding receipt = rootOwned("/var/db/receipts/com.example.alpha.bom", FindingKind::installerReceipt);
    analyse({one, two, receipt, three});
    bench.helperMover->answer = [](const std::vector<FileURL>& urls) {
        std::vector<TrashOperation> operations = FakeAdminMover{}.moveToTrash(urls);
        // These are positions within the helper's batch, not within the ticked findings; the
        // receipt was taken out before.
        for (std::size_t at : {0u, 2u}) {
            operations[at] = failedOperation(urls[at], "The privileged helper could not be reached.",
                                             RemovalFailureReason::helperUnreachable);
        }
        // A recognisable id, to show later that the successful result was kept and not made anew.
        operations[1].id = "HELPER";
        return operations;
    };
    // The prompt fails with a different reason and sentence, so the test can tell that its result
    // replaced the helper's.
    bench.elevatedMover->answer = [](const std::vector<FileURL>& urls) {
        std::vector<TrashOperation> operations;
        for (const auto& url : urls)
            operations.push_back(
                failedOperation(url, "Administrator removal was cancelled.", RemovalFailureReason::needsAdministrator));
        return operations;
    };

    removeSelected();

    EXPECT_EQ(bench.helperMover->batches, (std::vector<std::vector<FileURL>>{{one.url, two.url, three.url}}));
    EXPECT_EQ(bench.elevatedMover->batches, (std::vector<std::vector<FileURL>>{{one.url, three.url}}));
    EXPECT_EQ(bench.receiptMover->batches, std::vector<std::vector<FileURL>>{{receipt.url}});
    const auto& operations = model->historyRecords().front().operations;
    ASSERT_EQ(operations.size(), 4u);
    EXPECT_EQ(operations[0].originalURL, one.url);
    EXPECT_EQ(operations[0].errorDescription, "Administrator removal was cancelled.");
    EXPECT_EQ(operations[1].id, "HELPER");
    EXPECT_EQ(operations[2].originalURL, three.url);
    EXPECT_EQ(operations[2].errorDescription, "Administrator removal was cancelled.");
    EXPECT_EQ(operations[3].originalURL, receipt.url);
    EXPECT_TRUE(operations[3].succeeded);
    // The two cancelled items remain for a retry, once each although both movers had them.
    EXPECT_EQ(AppModelTestAccess::retryableFindings(*model), (std::vector<FileFinding>{one, three}));
}

// Lack of Full Disk Access is a final answer from the helper: unlike an unreachable helper, it
// does not send the item on to the prompt. As the bundle did not move, there is no follow-up
// analysis either.
TEST_F(AppModelRemovalTest, ABundleTheHelperCouldNotMoveAsksForFullDiskAccessAndGetsNoFollowUpOrOffer) {
    makePasswordFreeReady();
    start();
    analyse({rootOwned(appPath(), FindingKind::application)});
    // With a token present, the missing offer below has to come from the failed move and not from
    // an absent token.
    AppModelTestAccess::set(model->homebrewCaskToken, "alpha");
    bench.helperMover->answer = [](const std::vector<FileURL>& urls) {
        return std::vector<TrashOperation>{
            failedOperation(urls[0], "Could not open your Trash folder.", RemovalFailureReason::fullDiskAccess)};
    };

    removeSelected();

    EXPECT_TRUE(bench.elevatedMover->batches.empty());
    EXPECT_TRUE(model->removalOutcome()->needsFullDiskAccess());
    EXPECT_EQ(model->removalOutcome()->summary(), "Moved 0 items; 1 couldn't be moved to Trash.");
    EXPECT_TRUE(AppModelTestAccess::scheduledFollowUpTasks(*model).empty());
    EXPECT_FALSE(model->homebrewReconcileOffer().has_value());
}

// Items are compared with the identity pinned at analysis just before the move. The missing file
// and the replaced one are held back with a sentence each and recorded after the attempted item,
// so the root-owned file comes first though it was ticked last.
TEST_F(AppModelRemovalTest, ItemsChangedOrGoneSinceTheAnalysisStayAndComeLast) {
    start();
    const FileFinding gone = userFile("gone.plist");
    FileFinding changed = userFile("changed.plist");
    const FileFinding rootFile = rootOwned("/Library/LaunchDaemons/com.example.alpha.plist", FindingKind::launchDaemon);
    analyse({gone, changed, rootFile});
    // The new file is made while the old ones exist, so it cannot reuse either's inode.
    std::ofstream(changed.url.path + ".new") << "another file";
    std::filesystem::remove(gone.url.path);
    // Renaming over the old file keeps the path but puts another file behind it, the case that a
    // check of the path alone would miss.
    std::filesystem::rename(changed.url.path + ".new", changed.url.path);

    removeSelected();

    const auto& operations = model->historyRecords().front().operations;
    ASSERT_EQ(operations.size(), 3u);
    EXPECT_EQ(operations[0].originalURL, rootFile.url);
    EXPECT_EQ(operations[1].errorDescription, ChangedSinceAnalysis::noLongerThereSentence);
    EXPECT_EQ(operations[1].failureReason, RemovalFailureReason::itemMissing);
    EXPECT_EQ(operations[2].errorDescription, ChangedSinceAnalysis::changedSentence);
    EXPECT_TRUE(std::filesystem::exists(changed.url.path));
    EXPECT_EQ(AppModelTestAccess::retryableFindings(*model).size(), 2u);
}

// A review handed over for an application that an earlier removal put in the Trash: its leftovers
// go, while the bundle, even one that needs administrator rights, stays there under its name, so the
// earlier record still puts it back.
TEST_F(AppModelRemovalTest, ABundleReviewedInTheTrashStaysThereUnderItsNameAndItsEarlierRecordPutsItBack) {
    start();
    const std::string origin = bench.home.path() + "/Applications/Gamma.app";
    const std::string trashed = bench.trashFolder() + "/Gamma.app";
    // A real bundle is built and moved by hand to stand for the earlier removal; the record
    // appended below supplies the origin that putting it back depends on.
    BundleBuilder(origin).identifier("com.example.gamma").build();
    std::filesystem::rename(origin, trashed);
    UninstallRecord earlier;
    earlier.id = "EARLIER";
    earlier.createdAt = std::chrono::system_clock::now();
    earlier.operations = {TrashOperation{.id = "MOVED",
                                         .originalURL = FileURL::directory(origin),
                                         .trashedURL = FileURL::directory(trashed),
                                         .succeeded = true}};
    AppModelTestAccess::appendToHistory(*model, earlier);
    FileFinding inTrash = bundle();
    inTrash.url = FileURL::directory(trashed);
    // Pinned again at the new URL, so the bundle is not held back as changed or missing and the
    // rule for items already in the Trash is what applies.
    inTrash.diskIdentity = DiskIdentity::current(inTrash.url);
    // This one has no folder on disk, which is why it does not appear in the listing of the Trash
    // below.
    const FileFinding rootOwnedInTrash = rootOwned(bench.trashFolder() + "/Gamma Helper.app", FindingKind::application);
    const FileFinding leftover = userFile("gamma.plist");
    AnalysisSnapshot review = bench.analyzer->analyze(fixtureApplication("Gamma", trashed, "com.example.gamma"));
    review.findings = {inTrash, rootOwnedInTrash, leftover};
    bench.analyzer->snapshots[trashed] = review;

    model->presentForReview(FileURL::directory(trashed), true);
    bench.executor->runUntilIdle();
    AppModelTestAccess::set(model->selectedFindingIDs, {inTrash.id, rootOwnedInTrash.id, leftover.id});
    removeSelected();

    std::set<std::string> inTheTrash;
    for (const auto& entry : std::filesystem::directory_iterator(bench.trashFolder()))
        inTheTrash.insert(entry.path().filename().string());
    // The leftover has joined the bundle, and the bundle was not renamed, as would happen if it
    // were moved into the Trash a second time under a taken name.
    EXPECT_EQ(inTheTrash, (std::set<std::string>{"Gamma.app", "gamma.plist"}));
    // Administrator evidence alone does not bring up the prompt: being in the Trash already is
    // decided first.
    EXPECT_TRUE(bench.elevatedMover->batches.empty());
    EXPECT_TRUE(AppModelTestAccess::selfMovedApps(*model).empty());
    ASSERT_EQ(model->historyRecords().size(), 2u);
    const auto& operations = model->historyRecords().front().operations;
    ASSERT_EQ(operations.size(), 3u);
    EXPECT_EQ(operations[0].originalURL, leftover.url);
    EXPECT_TRUE(operations[0].succeeded);
    for (const auto& [operation, finding] :
         {std::pair{operations[1], inTrash}, std::pair{operations[2], rootOwnedInTrash}}) {
        SCOPED_TRACE(finding.id);
        EXPECT_EQ(operation.originalURL, finding.url);
        EXPECT_FALSE(operation.succeeded);
        EXPECT_FALSE(operation.trashedURL);
        EXPECT_EQ(operation.errorDescription, "It is already in the Trash, so it was left where it is.");
        // The reason is other and not needsAdministrator, even for the root-owned bundle;
        // otherwise the outcome would ask for rights that change nothing.
        EXPECT_EQ(operation.failureReason, RemovalFailureReason::other);
    }
    EXPECT_EQ(model->removalOutcome()->summary(), "Moved 1 item; 2 couldn't be moved to Trash.");
    EXPECT_FALSE(model->removalOutcome()->needsAdministrator());
    EXPECT_TRUE(AppModelTestAccess::scheduledFollowUpTasks(*model).empty());

    // The Trash scan joins Gamma.app to the earlier record and so learns its original folder. That
    // works because the name in the Trash still matches the record's trashed URL.
    model->scanLeftovers();
    bench.executor->runUntilIdle();
    const auto& rows = model->leftovers().result.rows;
    const auto row = std::ranges::find(rows, std::string("Gamma.app"), &LeftoverRow::name);
    // Must hold before the row is dereferenced below.
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->originalLocation, bench.home.path() + "/Applications");
    model->requestPutBack({*row});
    model->confirmPutBack();
    bench.executor->runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(origin + "/Contents/Info.plist"));
    EXPECT_FALSE(std::filesystem::exists(trashed));
}

// The sentence about pausing needs both a ticked bundle and a service. A known running count is
// stated exactly; with none running, the related services give an upper bound. With one of two
// running it says "1 running background item", with none of two running "up to 2 related
// background items".
TEST_F(AppModelRemovalTest, TheDialogSentenceCountsItemsAndTheServicesToPause) {
    start();
    struct Case {
        bool withBundle;
        std::vector<std::string> running;
        std::vector<std::string> related;
        std::string expected;
    };
    const std::string tail = " Corvanta never permanently deletes them. Protected items may require separate review.";
    const std::string bundleLast = ", then move support files before the application bundle.";
    const std::vector<Case> cases = {
        {false, {"a"}, {"a", "b"}, "1 item will be moved to the macOS Trash." + tail},
        {true, {}, {"a", "b"},
         "2 items will be moved to the macOS Trash. Corvanta will first pause up to 2 related background items" +
             bundleLast + tail},
        {true, {"a"}, {"a", "b"},
         "2 items will be moved to the macOS Trash. Corvanta will first pause 1 running background item" + bundleLast +
             tail},
        {true, {}, {}, "2 items will be moved to the macOS Trash." + tail},
    };
    for (const auto& c : cases) {
        std::vector<FileFinding> findings{userFile("one.plist")};
        if (c.withBundle) findings.push_back(bundle());
        // Snapshot, ticks and running services are set straight into the model, so each case is
        // independent of analysis and of launchctl.
        AnalysisSnapshot snapshot = snapshotWith(findings);
        snapshot.identity.backgroundServiceIdentifiers = c.related;
        AppModelTestAccess::set(model->snapshot, snapshot);
        std::set<std::string> all;
        for (const auto& finding : findings) all.insert(finding.id);
        AppModelTestAccess::set(model->selectedFindingIDs, all);
        AppModelTestAccess::set(model->runningBackgroundServiceIDs, c.running);
        EXPECT_EQ(model->trashConfirmationMessage(), c.expected);
    }
}

// Two guards are tried in turn: first no snapshot, then a snapshot with nothing ticked. In both,
// confirmTrash() returns before it touches the pending flag, so the dialog is still open at the
// end.
TEST_F(AppModelRemovalTest, ConfirmingWithoutSnapshotOrSelectionChangesNothing) {
    start();
    AppModelTestAccess::set(model->pendingTrashConfirmation, true);
    model->confirmTrash();
    analyse({userFile("one.plist")});
    model->clearFindingSelection();
    model->confirmTrash();
    // Longer than the 750 ms settle pause, so a removal started by mistake would have reached the
    // history by now.
    bench.executor->advance(1s);
    EXPECT_TRUE(model->pendingTrashConfirmation());
    EXPECT_TRUE(model->historyRecords().empty());
}

TEST_F(AppModelRemovalTest, ARecordThatCouldNotBeSavedIsNotCalledARecoveryRecord) {
    // A plain file takes the place of the support folder, so nothing can be stored below it. The
    // parent has to exist first or the file itself could not be created.
    std::filesystem::create_directories(std::filesystem::path(bench.supportFolder()).parent_path());
    std::ofstream(bench.supportFolder()) << "a file where the folder belongs";
    start();
    analyse({userFile("one.plist")});

    removeSelected();

    // The record is still kept in memory for this session; what changes is the sentence, which
    // does not claim a saved recovery record.
    EXPECT_EQ(model->historyRecords().size(), 1u);
    EXPECT_EQ(model->removalOutcome()->summary(), "Moved 1 item to Trash. The recovery record could not be saved.");
}

// The snapshot's URL is not an application bundle, so there is nothing to analyse again. The model
// edits the snapshot it has instead.
TEST_F(AppModelRemovalTest, ARemovalOutsideAnApplicationNeitherReanalysesNorFollowsUp) {
    start();
    const FileFinding moved = userFile("orphan.plist");
    const FileFinding refused = rootOwned("/Library/Preferences/orphan.plist", FindingKind::preference);
    const FileFinding kept = userFile("kept.plist");
    AnalysisSnapshot orphans = snapshotWith({moved, refused, kept});
    orphans.appURL = FileURL::directory("/possible-orphans");
    bench.elevatedMover->answer = [](const std::vector<FileURL>& urls) {
        return std::vector<TrashOperation>{
            failedOperation(urls[0], "Administrator removal was cancelled.", RemovalFailureReason::needsAdministrator)};
    };
    AppModelTestAccess::set(model->homebrewCaskToken, "alpha");
    AppModelTestAccess::set(model->snapshot, orphans);

    // Called directly with two of the three findings, so the ticks play no part and the third
    // shows what is left alone.
    model->executeRemoval({moved, refused}, orphans, "Moving selected items to Trash…");
    bench.executor->advance(750ms);

    // Peers are noted at each reanalysis, so an empty list means none ran; no waiting delayed task
    // means no follow-up was scheduled.
    EXPECT_TRUE(bench.analyzer->reanalysisPeers.empty());
    EXPECT_EQ(bench.executor->waitingDelayed(), 0u);
    EXPECT_FALSE(model->homebrewReconcileOffer().has_value());
    ASSERT_TRUE(model->snapshot().has_value());
    // Both requested findings leave the list, the refused one included. The edited snapshot keeps
    // its URL but gets a new id.
    EXPECT_EQ(model->snapshot()->findings, std::vector<FileFinding>{kept});
    EXPECT_EQ(model->snapshot()->appURL, orphans.appURL);
    EXPECT_NE(model->snapshot()->id, orphans.id);
}

TEST_F(AppModelRemovalTest, TheOutcomeComesBeforeTheTrashRescanTheCompletionAndTheOffer) {
    start();
    AppModelTestAccess::set(model->leftovers, LeftoversScanState::accessDenied());
    analyse({bundle()});
    // Blanks and a line end surround the token, as in raw command output; the offer below must
    // carry the trimmed "alpha".
    AppModelTestAccess::set(model->homebrewCaskToken, " alpha\n");
    int completions = 0;
    // Runs in the middle of the removal, so its checks show that record and outcome are in place
    // by the time the completion is called.
    AppModelTestAccess::onRemovalComplete(*model) = [&] {
        ++completions;
        EXPECT_EQ(model->historyRecords().size(), 1u);
        EXPECT_TRUE(model->removalOutcome().has_value());
    };
    // Taken after the analysis, so that the difference counts the removal's own scan.
    const int trashScansBefore = *bench.trashScans;

    removeSelected();

    EXPECT_EQ(completions, 1);
    EXPECT_EQ(*bench.trashScans, trashScansBefore + 1);
    // The callback is dropped after one use, so a later removal cannot call it again.
    EXPECT_FALSE(AppModelTestAccess::onRemovalComplete(*model));
    EXPECT_EQ(model->homebrewReconcileOffer(), (HomebrewReconcileOffer{"alpha", "Alpha"}));
    // Making the offer uses up the token.
    EXPECT_FALSE(model->homebrewCaskToken().has_value());
    EXPECT_EQ(model->removalOutcome()->summary(), "Moved 1 item to Trash. A recovery record was saved.");
}

// The same registered service is tried twice: bootout exits with 0 in the first round and the note
// appears, then with 5 and there is none. Being registered and running is not enough.
TEST_F(AppModelRemovalTest, OnlyARegisteredServiceThatWasPausedAddsTheNote) {
    start();
    // launchctl names a service in a user's login session as gui/, the user id and the label; the
    // id is read at run time so that the canned answers match the model's commands.
    const std::string agent = "gui/" + std::to_string(::getuid()) + "/com.example.alpha.agent";
    bench.commandRunner->answer({"/bin/launchctl", "print", agent}, "state = running");
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused);
        bench.commandRunner->answer({"/bin/launchctl", "bootout", agent}, CommandResult{paused ? 0 : 5, ""});
        AnalysisSnapshot pre = snapshotWith({rootOwned(appPath(), FindingKind::application)});
        pre.identity.backgroundServiceIdentifiers = std::vector<std::string>{"com.example.alpha.agent"};

        model->executeRemoval(pre.findings, pre, "Moving selected items to Trash…");
        bench.executor->advance(750ms);

        EXPECT_EQ(model->removalOutcome()->backgroundNote,
                  paused ? std::optional<std::string>("A related background service was paused; review Login Items in "
                                                      "System Settings for any persistent registration.")
                         : std::nullopt);
    }
}

// Runs 65 removals to go past the limits on remembered self moves and follow-up handles. The
// limits drop the oldest entries, but dropping a handle must not stop its task.
TEST_F(AppModelRemovalTest, ManyRemovalsKeepTheNewestSelfMovesAndFollowUpHandlesWithoutCancellingAny) {
    auto dependencies = bench.dependencies();
    // One hour keeps every follow-up pending: 65 removals at 750 ms take 48.75 seconds, so with a
    // delay of 20 seconds the early ones would finish during the loop. It has to be set before the
    // model is built, which is why start() is not used.
    dependencies.followUpNanoseconds = std::chrono::nanoseconds(1h).count();
    model = std::make_unique<AppModel>(dependencies, bench.environment());
    bench.executor->runUntilIdle();
    const FileFinding rootBundle = rootOwned(appPath(), FindingKind::application);
    const AnalysisSnapshot pre = snapshotWith({rootBundle});
    TaskHandle<Done> oldest;

    for (int removal = 0; removal < 65; ++removal) {
        model->executeRemoval({rootBundle}, pre, "Moving selected items to Trash…");
        bench.executor->advance(750ms);
        // After the first removal the list holds a single handle, the one that later has to fall
        // out of it.
        if (removal == 0) oldest = AppModelTestAccess::scheduledFollowUpTasks(*model).front();
    }

    EXPECT_EQ(AppModelTestAccess::selfMovedApps(*model).size(), AppModel::selfMoveRingCap);
    EXPECT_EQ(AppModelTestAccess::sentinelSharedStore(*model).load().selfMoves.size(), AppModel::selfMoveRingCap);
    EXPECT_EQ(AppModelTestAccess::scheduledFollowUpTasks(*model).size(), AppModel::followUpHandleCap);
    EXPECT_NE(AppModelTestAccess::scheduledFollowUpTasks(*model).front(), oldest);
    bench.executor->advance(1h);
    // The task has finished although the model gave up its handle long before.
    EXPECT_TRUE(oldest->has_value());
}

// Peers are filtered by identifier, not by URL. For Alpha's identity, Alpha drops out and Beta and
// Gamma remain. For an identity with no identifier, Gamma drops out, as it has none either, and
// Alpha stays though the URL passed in is its own.
TEST_F(AppModelRemovalTest, ReanalysisLeavesOutPeersWithTheSameBundleIdentifier) {
    InstalledApplication anonymous = fixtureApplication("Gamma", "/Applications/Gamma.app");
    bench.discovery->applications = {alpha, beta, anonymous};
    start();
    AppIdentity withoutIdentifier{.name = "Nameless"};
    for (const auto& [identity, peers] : std::vector<std::pair<AppIdentity, std::vector<InstalledApplication>>>{
             {alpha.basicIdentity(), {beta, anonymous}}, {withoutIdentifier, {alpha, beta}}}) {
        model->reanalyze(identity, alpha.url, [](AnalysisSnapshot) {});
        bench.executor->runUntilIdle();
        EXPECT_EQ(bench.analyzer->reanalysisPeers.back(), peers);
    }
}

// The parameter says whether the bundle is back at its old path when the follow-up is due.
class AppModelFollowUpTest : public AppModelRemovalTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AppModelFollowUpTest, AfterTwentySecondsAFreshAnalysisIsStoredUnlessTheBundleIsBack) {
    const bool putBack = GetParam();
    start();
    analyse({bundle()});
    removeSelected();
    ASSERT_FALSE(std::filesystem::exists(appPath()));
    ASSERT_EQ(AppModelTestAccess::scheduledFollowUpTasks(*model).size(), 1u);
    // Installed after the removal's own rescan, so this snapshot can reach the record through the
    // follow-up and no other way.
    AnalysisSnapshot later = snapshotWith({userFile("recreated.plist")});
    later.id = "LATER";
    bench.analyzer->snapshots[alpha.url.path] = later;

    // Stops one millisecond short to pin the delay at 20 seconds. The bundle is put back in that
    // gap, which shows that its path is checked when the follow-up runs and not when it is
    // scheduled.
    bench.executor->advance(20s - 1ms);
    EXPECT_FALSE(model->historyRecords().front().followUpSnapshot.has_value());
    if (putBack) std::filesystem::create_directories(appPath());
    bench.executor->advance(1ms);

    const auto stored = model->historyRecords().front().followUpSnapshot;
    EXPECT_EQ(stored, putBack ? std::nullopt : std::optional(later));
    // The task finishes in both cases; with the bundle back it just stores nothing.
    EXPECT_TRUE(AppModelTestAccess::scheduledFollowUpTasks(*model).front()->has_value());
}

INSTANTIATE_TEST_SUITE_P(BundleBackOrNot, AppModelFollowUpTest, ::testing::Bool());

// Checks the rule itself, as a plain function of the application's URL, the operations and the raw
// token. There has to be a moved bundle at that URL and a token that is not blank once trimmed: "
// alpha\n" gives "alpha", " \t\n" gives nothing. The .APP case shows that the extension is matched
// without regard to case.
TEST(HomebrewReconcileTokenTest, OfferedOnlyForAMovedBundleAndARealToken) {
    const auto moved = [](const std::string& path) {
        // Leaves the trashed URL unset, so the success flag is what counts as moved; the failed
        // case further down differs by lacking that flag.
        return TrashOperation{.id = "M", .originalURL = FileURL::directory(path), .succeeded = true};
    };
    struct Case {
        std::string path;
        TrashOperation operation;
        std::optional<std::string> token;
        std::optional<std::string> expected;
    };
    const std::string app = "/Applications/Alpha.app";
    const std::vector<Case> cases = {
        {app, moved(app), " alpha\n", "alpha"},
        {"/Applications/Alpha.APP", moved("/Applications/Alpha.APP"), "alpha", "alpha"},
        {app, moved(app), " \t\n", std::nullopt},
        {app, moved(app), std::nullopt, std::nullopt},
        {app, TrashOperation{.id = "F", .originalURL = FileURL::directory(app)}, "alpha", std::nullopt},
        {"/possible-orphans", moved("/possible-orphans"), "alpha", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppModel::homebrewReconcileToken(FileURL::directory(c.path), {c.operation}, c.token), c.expected)
            << c.path << " " << c.token.value_or("(none)");
    }
}

}  // namespace
}  // namespace corvanta
