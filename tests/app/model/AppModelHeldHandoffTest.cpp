/*
 * Checks that a request handed over from outside the window stays queued behind a confirmed action
 * until the action's cards are closed, and that a held review then opens with its own status line.
 * Two tables drive the first test: the actions carry the cards they leave, and the requests carry
 * their own test for having been presented. Work waits until a test runs the bench's executor,
 * which is what lets a request be placed between a confirmation and the work it starts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Uuid.h"
#include "tests/app/modelkit/AppModelTestAccess.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/OwnerlessAgent.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Section = AppModel::Section;

// The record, the launchctl target and the plist's file name in the "turn off" row are built from
// this one label, so they speak of the same agent.
const std::string agentLabel = "com.acme.syncagent";

// Alpha shown with a preference of its own, Beta installed beside it; the Trash holds one item that
// knows where it came from.
struct Scene {
    // Discovery's and the analyzer's answers are set before the model is made, because the first
    // run of the executor already works through the start-up. The second run finishes the review,
    // so a test begins with Alpha on show.
    Scene() {
        bench.discovery->applications = {alpha, beta};
        AnalysisSnapshot analysed = bench.analyzer->analyze(alpha);
        FileFinding bundle;
        bundle.id = makeUuidString();
        bundle.url = alpha.url;
        bundle.kind = FindingKind::application;
        bundle.confidence = FindingConfidence::safeToRemove;
        // Taken from the bundle as it lies on disk now, so the finding describes the file a
        // removal will meet.
        bundle.diskIdentity = DiskIdentity::current(bundle.url);
        analysed.findings = {bundle, preference};
        bench.analyzer->snapshots[alpha.url.path] = analysed;
        model = bench.makeModel();
        bench.executor->runUntilIdle();
        model->presentForReview(alpha.url, false);
        bench.executor->runUntilIdle();
    }

    // Writes a real file into the bench's Trash and returns the row for it. The folder's resolved
    // path is dereferenced at once, so the Trash folder must resolve before a row is made.
    LeftoverRow trashRow(const std::string& name) const {
        LeftoverRow row;
        row.path = *TrashLocator::resolvedRealPath(bench.trashFolder()) + "/" + name;
        row.name = name;
        // Matches the single "x" written to the file below.
        row.sizeBytes = 1;
        row.dateTrashed = std::chrono::system_clock::now();
        row.originalLocation = bench.home.path() + "/Documents/" + name;
        fs::create_directories(fs::path(row.path.str()).parent_path());
        std::ofstream(row.path.str()) << "x";
        return row;
    }

    // Runs everything due, including the wait before a removal's rescan.
    void settle() {
        // The work runs before the clock moves, because the wait starts only once the removal has
        // been done.
        bench.executor->runUntilIdle();
        bench.executor->advance(1s);
    }

    // Members are built in this order and destroyed in reverse: the applications and the
    // preference need the bench, and the model, declared last, goes while the bench still stands.
    ModelTestBench bench;
    InstalledApplication alpha = bundledApplication(bench, "Alpha");
    InstalledApplication beta = bundledApplication(bench, "Beta");
    FileFinding preference = userPreferenceFinding(bench, "com.example.Alpha.plist", makeUuidString());
    std::unique_ptr<AppModel> model;
};

// The test closes the cards one by one in the listed order, so a card that is missing or out of
// turn fails its row.
struct HeldAction {
    const char* name;
    // The cards it leaves, in the order they show.
    std::vector<CVNotice> cards;
    // Opens the action's confirmation and confirms it; its work is left to run.
    std::function<void(Scene&)> confirm;
};

// The table is built once. Its functions capture nothing and get the scene as an argument, so a
// row can be run again on a fresh scene.
const std::vector<HeldAction>& heldActions() {
    static const std::vector<HeldAction> all = {
        {"removal of a cask", {CVNotice::removalResult, CVNotice::homebrewOffer},
         [](Scene& scene) {
             // With a cask token set, the finished removal is followed by Homebrew's offer, hence
             // the second card in this row.
             AppModelTestAccess::set(scene.model->homebrewCaskToken, "alpha");
             scene.model->selectAllRemovable();
             scene.model->requestTrashConfirmation();
             scene.model->confirmTrash();
         }},
        {"put back", {CVNotice::putBackResult},
         [](Scene& scene) {
             scene.model->requestPutBack({scene.trashRow("Notes.txt")});
             scene.model->confirmPutBack();
         }},
        {"delete", {CVNotice::deleteResult},
         [](Scene& scene) {
             scene.model->requestDelete({scene.trashRow("Old.txt")});
             scene.model->confirmDelete();
         }},
        {"force empty", {CVNotice::deleteResult},
         [](Scene& scene) {
             // The rows are written straight into the model, so requestForceEmpty has something to
             // ask about without an earlier step having to leave them there.
             AppModelTestAccess::pendingForceEmptyRows(*scene.model) = {scene.trashRow("Locked.txt")};
             scene.model->requestForceEmpty();
             scene.model->confirmForceEmpty();
         }},
        {"turn off", {CVNotice::backgroundItemResult},
         [](Scene& scene) {
             scene.bench.backgroundItems->records = {ownerlessAgent(agentLabel)};
             scene.bench.backgroundItems->status = {BackgroundItemStoreStatus::Parsed{.version = 2, .filesParsed = 1}};
             // For user id 501 this gives gui/501/com.acme.syncagent. The id comes from the
             // running process, so the scripted answer fits whichever user runs the tests.
             const std::string target = "gui/" + std::to_string(::getuid()) + "/" + agentLabel;
             scene.bench.commandRunner->answer({"/bin/launchctl", "print", target}, "state = running");
             FileFinding agent;
             agent.id = makeUuidString();
             agent.url = FileURL::file(scene.bench.home.path() + "/Library/LaunchAgents/" + agentLabel + ".plist");
             agent.kind = FindingKind::backgroundItem;
             scene.model->requestNeutralizeBackgroundItem(agent);
             scene.model->confirmNeutralizeBackgroundItem();
         }},
        {"Homebrew update", {CVNotice::homebrewResult},
         [](Scene& scene) {
             // Confirming takes the offer away, so this row leaves the result card alone and not
             // the offer's card as well.
             AppModelTestAccess::set(scene.model->homebrewReconcileOffer, HomebrewReconcileOffer{"alpha", "Alpha"});
             scene.model->requestHomebrewReconcile();
             scene.model->confirmHomebrewReconcile();
         }},
        {"reset", {CVNotice::removalResult},
         [](Scene& scene) {
             // A reset reports on the same card as a removal. No cask token is set in this row, so
             // no Homebrew offer follows.
             scene.model->requestResetToDefaults();
             scene.model->confirmResetToDefaults();
         }},
    };
    return all;
}

// The requests handed over from outside the window, and whether each has been presented.
struct HeldHandoff {
    const char* name;
    std::function<void(Scene&)> ask;
    // Must be false while Alpha is on show in the applications section, since the test checks that
    // before it closes each card.
    std::function<bool(const Scene&)> presented;
};

const std::vector<HeldHandoff>& heldHandoffs() {
    // The scene opens on Alpha, so a selection that has become Beta's URL shows that the review
    // was presented. Both review rows share this check and differ only in the flag they pass.
    const auto reviewsBeta = [](const Scene& scene) { return scene.model->selectedApplicationID() == scene.beta.url; };
    static const std::vector<HeldHandoff> all = {
        {"review", [](Scene& scene) { scene.model->presentForReview(scene.beta.url, false); }, reviewsBeta},
        {"Trash watcher's review", [](Scene& scene) { scene.model->presentForReview(scene.beta.url, true); },
         reviewsBeta},
        {"Possible Orphans", [](Scene& scene) { scene.model->openPossibleOrphansFromLeftoverCheck(); },
         [](const Scene& scene) { return scene.model->selectedSection() == Section::orphans; }},
    };
    return all;
}

// A request handed over while a confirmed action runs, or just after it ended, waits: each card the
// action left shows in its turn and stays until it is closed; then the request is presented.
TEST(AppModelHeldHandoffTest, AHandOffWaitsUntilEveryCardOfTheConfirmedActionHasBeenSeen) {
    // Seven actions, three requests and two moments make 42 runs, each on a scene of its own so
    // that no card or queued request carries over.
    for (const HeldAction& action : heldActions()) {
        for (const HeldHandoff& handoff : heldHandoffs()) {
            for (const bool afterItEnded : {false, true}) {
                SCOPED_TRACE(std::string(action.name) + ", " + handoff.name +
                             (afterItEnded ? " just after" : " while it runs"));
                Scene scene;
                action.confirm(scene);
                // The confirmation is already closed here, so it cannot be what holds the request
                // back.
                ASSERT_FALSE(scene.model->anyModalLayerOpen());
                if (afterItEnded) scene.settle();
                handoff.ask(scene);
                scene.settle();

                // For the cask row the request must outlast two turns: closing removalResult
                // brings homebrewOffer, and only closing that lets the request through.
                for (const CVNotice card : action.cards) {
                    EXPECT_EQ(scene.model->activeNotice(), card);
                    EXPECT_FALSE(handoff.presented(scene));
                    EXPECT_EQ(scene.model->selectedSection(), Section::applications);
                    EXPECT_TRUE(scene.model->queuedHandoff().has_value());
                    scene.model->dismissNotice(card);
                    // Gives the next card, or after the last one the request, its chance to
                    // appear.
                    scene.settle();
                }
                EXPECT_TRUE(handoff.presented(scene));
                EXPECT_FALSE(scene.model->queuedHandoff().has_value());
            }
        }
    }
}

// A review held behind Clear History: once it opens, the status line speaks of it, not of the
// history cleared behind it, even when the history file is written after the review's analysis.
TEST(AppModelHeldHandoffTest, AReviewHeldBehindClearHistoryKeepsItsOwnStatusLine) {
    Scene scene;
    const auto record = [&scene] {
        UninstallRecord made;
        made.id = makeUuidString();
        made.createdAt = scene.bench.executor->now();
        return made;
    };
    AppModelTestAccess::appendToHistory(*scene.model, record());
    scene.model->selectSection(Section::history);
    scene.model->showHistoryStatus();
    scene.bench.executor->runUntilIdle();

    // Opens the confirmation, which is what holds back the review asked for on the next line.
    scene.model->requestClearHistory();
    scene.model->presentForReview(scene.beta.url, false);
    // The history worker is still busy with another record, so the clearing is written last.
    AppModelTestAccess::appendToHistory(*scene.model, record());
    scene.model->confirmClearHistory();
    scene.settle();

    // Two records were added and one of them was there when clearing was requested, so 2 - 1 = 1
    // remains.
    EXPECT_EQ(scene.model->historyRecords().size(), 1u) << "the record added meanwhile stays";
    EXPECT_EQ(scene.model->selectedSection(), Section::applications);
    ASSERT_TRUE(scene.model->snapshot());
    EXPECT_EQ(scene.model->snapshot()->appURL, scene.beta.url);
    // The expected text is worked out from the snapshot on show, so a late message about the
    // history would fail here.
    EXPECT_EQ(scene.model->statusMessage(), AppModel::analysisStatus(*scene.model->snapshot()));
}

}  // namespace
}  // namespace corvanta
