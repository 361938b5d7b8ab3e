/*
 * Exercises scanning the Trash and putting items back, through a model built on a bench with fake
 * services and real files. History records link a trashed path to its original path; a scan turns
 * that into each row's origin, and only rows with an origin get past requestPutBack.
 * confirmPutBack then queues the restore, which ends with a report and a new scan. Queued work
 * finishes when a test calls runUntilIdle, so assertions before that call see the working state
 * and those after it see the outcome.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Uuid.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = LeftoversScanState::Kind;

// Parent folders come first because an ofstream does not create them and would fail without a
// word. An existing file is truncated, so a second call replaces its text.
void writeFile(const std::string& path, const std::string& text = "x") {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// Leaving out the trashed path, or passing false for succeeded, makes the two kinds of operation
// that a scan must not take an origin from.
TrashOperation operation(const std::string& original, std::optional<std::string> trashed, bool succeeded = true) {
    TrashOperation made;
    made.originalURL = FileURL::file(original);
    if (trashed) made.trashedURL = FileURL::file(*trashed);
    made.succeeded = succeeded;
    return made;
}

// Each call gets a new id and, by default, the current time. Tests that depend on which record is
// newer pass the times themselves.
UninstallRecord record(std::vector<TrashOperation> operations, Date createdAt = std::chrono::system_clock::now()) {
    UninstallRecord made;
    made.id = makeUuidString();
    made.createdAt = createdAt;
    made.operations = std::move(operations);
    return made;
}

CVMoveResult reclaimed(const std::string& name) { return CVMoveResult::success(name, name); }

// The bench is declared before the model, so it is destroyed after it and outlasts the model built
// from its dependencies.
class AppModelTrashManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = bench.makeModel();
        // Work queued by the constructor is finished here, so later counts and status lines come
        // from the test's own actions.
        bench.executor->runUntilIdle();
        // Rows and history paths are built from this string, so symbolic links are resolved once;
        // otherwise one file could go by two spellings.
        trash = *TrashLocator::resolvedRealPath(bench.trashFolder());
        home = fs::path(trash).parent_path().string();
    }

    // A row of the home Trash; the file is made unless the row is only a value.
    LeftoverRow trashRow(const std::string& name, std::optional<std::string> origin = std::nullopt,
                         bool rootOwned = false) {
        LeftoverRow row;
        row.path = trash + "/" + name;
        row.name = name;
        // Matches the single byte that writeFile puts in the file by default.
        row.sizeBytes = 1;
        row.dateTrashed = std::chrono::system_clock::now();
        row.originalLocation = std::move(origin);
        // Ownership is only a flag on the row. The file on disk belongs to the user running the
        // test, which lets the helper cases run without root.
        row.isRootOwned = rootOwned;
        writeFile(row.path.str());
        return row;
    }

    // Draining the queue here means the record is settled before the next step looks at the
    // history.
    void appendToHistory(UninstallRecord record) {
        AppModelTestAccess::appendToHistory(*model, std::move(record));
        bench.executor->runUntilIdle();
    }

    // The request has to come first, as it stores the rows that the confirmation acts on. Tests
    // that look at the state between the two steps call them directly.
    void putBack(const std::vector<LeftoverRow>& rows) {
        model->requestPutBack(rows);
        model->confirmPutBack();
        bench.executor->runUntilIdle();
    }

    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
    std::string trash;
    std::string home;
};

TEST_F(AppModelTrashManagerTest, StatusLinesSayWhatTheTrashAndTheHistoryHold) {
    // The first rootOwned rows get the flag: rows(12, 3) marks rows 0, 1 and 2 and leaves the
    // other nine plain.
    const auto rows = [](int count, int rootOwned) {
        LeftoversResult result;
        for (int i = 0; i < count; ++i) result.rows.push_back({.path = std::to_string(i), .isRootOwned = i < rootOwned});
        return LeftoversScanState::scanned(result);
    };
    // All cases run on one model and their order counts: the last one expects the line written by
    // the case just before it.
    const std::pair<LeftoversScanState, std::string> cases[] = {
        {LeftoversScanState::accessDenied(), "Full Disk Access is needed to read your Trash."},
        {rows(0, 0), "Your Trash is empty."},
        {rows(12, 3), "12 items in your Trash, 3 system-owned."},
        {rows(1, 0), "1 item in your Trash, 0 system-owned."},
        {LeftoversScanState::notScanned(), "1 item in your Trash, 0 system-owned."},  // left as it was
    };
    for (const auto& [state, line] : cases) {
        AppModelTestAccess::set(model->leftovers, state);
        model->showLeftoversStatus();
        EXPECT_EQ(model->statusMessage(), line);
    }

    model->showHistoryStatus();
    EXPECT_EQ(model->statusMessage(), "No uninstalls recorded yet.");
    // A record without operations still counts as one uninstall. Three more bring the total to 4
    // and the wording to the plural.
    appendToHistory(record({}));
    model->showHistoryStatus();
    EXPECT_EQ(model->statusMessage(), "1 uninstall recorded.");
    for (int i = 0; i < 3; ++i) appendToHistory(record({}));
    model->showHistoryStatus();
    EXPECT_EQ(model->statusMessage(), "4 uninstalls recorded.");
}

TEST_F(AppModelTrashManagerTest, AScanListsEveryItemWithTheNewestHistoryOriginAndOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give fixtures another owner";
    // Root's items are system-owned for the user the model runs for, never for root itself.
    ModelEnvironment environment = bench.environment();
    environment.user = 4242;
    // The environment is handed over at construction, so another user needs another model. It is
    // replaced before any history is added, because appendToHistory writes to whichever model the
    // fixture holds.
    model = std::make_unique<AppModel>(bench.dependencies(), environment);
    bench.executor->runUntilIdle();
    for (int i = 0; i < 12; ++i) {
        writeFile(trash + "/item " + std::to_string(i));
        // Three stay root's; the others belong to a plain user.
        if (i >= 3) {
            ASSERT_EQ(::chown((trash + "/item " + std::to_string(i)).c_str(), 4242, 4242), 0);
        }
    }
    const auto now = std::chrono::system_clock::now();
    // Two records claim item 0, five seconds apart. The later one wins, and the origin is the
    // folder of its original path: "/New/item 0" under home gives "/New".
    appendToHistory(record({operation(home + "/Old/item 0", trash + "/item 0")}, now - 5s));
    appendToHistory(record({operation(home + "/New/item 0", trash + "/item 0"),
                            operation(home + "/Failed/item 1", trash + "/item 1", false),
                            operation(home + "/Nowhere/item 2", std::nullopt)},
                           now));
    // The Trash pane must be showing, or the finished scan would not write its summary to the
    // status line.
    model->selectSection(AppModel::Section::leftovers);

    model->scanLeftovers();
    EXPECT_TRUE(model->isWorking());
    EXPECT_EQ(model->statusMessage(), "Checking your Trash…");
    bench.executor->runUntilIdle();

    EXPECT_FALSE(model->isWorking());
    ASSERT_EQ(model->leftovers().kind, Kind::scanned);
    EXPECT_EQ(model->statusMessage(), "12 items in your Trash, 3 system-owned.");
    // Reading an absent name from this map also gives an empty optional, so it is the count of 12
    // above that shows no item was dropped.
    std::map<std::string, std::optional<std::string>> origins;
    for (const auto& row : model->leftovers().result.rows) origins[row.name.str()] = row.originalLocation;
    EXPECT_EQ(origins["item 0"], home + "/New");
    EXPECT_EQ(origins["item 1"], std::nullopt) << "a failed operation gives no origin";
    EXPECT_EQ(origins["item 2"], std::nullopt) << "nor one without a Trash path";
}

TEST_F(AppModelTrashManagerTest, AScanFinishedUnderAnotherPaneLeavesItsStatusLineAndCanBeRefused) {
    model->selectSection(AppModel::Section::history);
    model->scanLeftovers();
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->leftovers(), LeftoversScanState::scanned({}));
    // The result is stored whichever pane is open, but the summary is held back, so the line from
    // the start of the scan remains.
    EXPECT_EQ(model->statusMessage(), "Checking your Trash…");

    ModelEnvironment environment = bench.environment();
    // With no Trash root to read, the scan must end as accessDenied and not as the scanned, empty
    // Trash of the first half.
    environment.trashRoots = [] { return std::vector<TrashLocator::Root>{}; };
    AppModel refused(bench.dependencies(), environment);
    bench.executor->runUntilIdle();
    refused.selectSection(AppModel::Section::leftovers);
    refused.scanLeftovers();
    bench.executor->runUntilIdle();
    EXPECT_EQ(refused.leftovers(), LeftoversScanState::accessDenied());
    EXPECT_EQ(refused.statusMessage(), "Full Disk Access is needed to read your Trash.");
}

TEST_F(AppModelTrashManagerTest, OnlyRowsThatKnowTheirOriginReachThePutBackDialog) {
    // Neither row has an origin, so nothing is left to confirm and the dialog stays closed.
    model->requestPutBack({trashRow("a"), trashRow("b")});
    EXPECT_FALSE(model->pendingPutBackConfirmation());
    EXPECT_TRUE(AppModelTestAccess::pendingPutBackRows(*model).empty());

    const std::pair<int, std::string> texts[] = {
        {1, "1 item will be returned to the folder it came from."},
        {3, "3 items will be returned to the folders they came from."},
    };
    for (const auto& [count, start] : texts) {
        // One row without an origin is mixed in each time: with a count of 3, four rows are
        // requested and three are kept. Nothing is cancelled between the turns, so the second
        // request must replace the first one's rows.
        std::vector<LeftoverRow> rows{trashRow("unknown")};
        for (int i = 0; i < count; ++i) rows.push_back(trashRow("known " + std::to_string(i), home));
        model->requestPutBack(rows);
        EXPECT_TRUE(model->pendingPutBackConfirmation());
        EXPECT_EQ(AppModelTestAccess::pendingPutBackRows(*model).size(), static_cast<std::size_t>(count));
        EXPECT_EQ(model->putBackConfirmationMessage(),
                  start + " If a file with the same name is already there, the restored copy is kept alongside it "
                          "and nothing is overwritten. Nothing is deleted.");
    }
    model->cancelPutBack();
    EXPECT_FALSE(model->pendingPutBackConfirmation());
    EXPECT_TRUE(AppModelTestAccess::pendingPutBackRows(*model).empty());
    // The text is worked out from the rows now pending, and zero takes the plural.
    EXPECT_TRUE(model->putBackConfirmationMessage().starts_with("0 items will be returned to the folders they"));
}

// Items come back to where the history says they were; an application coming back reloads the list.
TEST_F(AppModelTrashManagerTest, APutBackRestoresFromTheHistoryReportsAndRescans) {
    struct Case {
        std::string name;
        bool reloadsApplications;
    };
    for (const auto& [name, reloads] : {Case{"Tool.app", true}, Case{"com.example.tool.plist", false}}) {
        const std::string original = home + "/Stuff/" + name;
        // The original folder has to exist, since a missing parent is a reason to reject a
        // restore.
        fs::create_directories(home + "/Stuff");
        appendToHistory(record({operation(original, trash + "/" + name)}));
        // Starting the model and the earlier turn may have run discovery already, so only the
        // difference is compared: one more for "Tool.app", none for the plist.
        const int discoveries = bench.discovery->calls;

        model->requestPutBack({trashRow(name, home + "/Stuff")});
        model->confirmPutBack();
        EXPECT_EQ(model->statusMessage(), "Putting selected items back…");
        bench.executor->runUntilIdle();

        ASSERT_TRUE(model->putBackResult()) << name;
        EXPECT_EQ(model->putBackResult()->restored(), 1);
        EXPECT_TRUE(model->putBackResult()->failureLines().empty());
        EXPECT_TRUE(fs::exists(original));
        EXPECT_EQ(model->leftovers().kind, Kind::scanned) << "rescanned after the put back";
        EXPECT_EQ(bench.discovery->calls, discoveries + (reloads ? 1 : 0)) << name;
    }
}

TEST_F(AppModelTrashManagerTest, APutBackTurnsOnALaunchAgentWhoseDefinitionCameBack) {
    const std::string label = "com.example.agent";
    const std::string definition = home + "/Library/LaunchAgents/" + label + ".plist";
    fs::create_directories(home + "/Library/LaunchAgents");
    UninstallRecord removal = record({operation(definition, trash + "/" + label + ".plist")});
    // The label here is the same as in the definition file below, and the service is recorded as
    // registered and paused by the removal.
    removal.backgroundServiceOperations = {{.serviceIdentifier = label, .wasRegistered = true, .paused = true}};
    appendToHistory(removal);
    LeftoverRow row = trashRow(label + ".plist", home + "/Library/LaunchAgents");
    // Must follow trashRow, which writes a placeholder "x" to the same path; this call replaces it
    // with a real property list.
    writeFile(row.path.str(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Label</key><string>" + label +
                  "</string><key>Program</key><string>/bin/sh</string></dict></plist>");

    putBack({row});

    const std::string target = "gui/" + std::to_string(::getuid()) + "/" + label;
    const auto calls = bench.commandRunner->calls();
    // Searched for anywhere in the list, so other commands may run before or after it.
    EXPECT_NE(std::find(calls.begin(), calls.end(), FakeCommandRunner::Call{"/bin/launchctl", {"enable", target}}),
              calls.end());
}

// Root-owned items of the home Trash come back only when the helper hands them over first.
TEST_F(AppModelTrashManagerTest, RootOwnedItemsGoThroughTheHelperWhenItIsReady) {
    struct Case {
        std::string label;
        bool helperReady;
        std::optional<std::vector<CVMoveResult>> answer;
        std::size_t reclaimCalls;
        int restored;
    };
    // A ready helper is asked once, whatever it answers. One awaiting approval is not asked at
    // all, even though an answer that would succeed is prepared for it.
    const Case cases[] = {
        {"helper hands it over", true, std::vector{reclaimed("Secret.txt")}, 1, 1},
        {"helper cannot be reached", true, std::nullopt, 1, 0},
        {"helper refuses", true, std::vector{CVMoveResult::failure("Secret.txt", "No.")}, 1, 0},
        {"helper awaits approval", false, std::vector{reclaimed("Secret.txt")}, 0, 0},
    };
    appendToHistory(record({operation(home + "/Documents/Secret.txt", trash + "/Secret.txt")}));
    for (const auto& c : cases) {
        // The fake helper is shared by all cases, so its record is emptied to count the calls of
        // this case alone.
        bench.trashHelper->reclaimCalls.clear();
        bench.trashHelper->reclaimAnswer = c.answer;
        bench.helperManager->currentStatus = c.helperReady ? LoginItemStatus::enabled : LoginItemStatus::requiresApproval;
        fs::create_directories(home + "/Documents");
        // A case that succeeds leaves the file here. Removing it gives each case a free
        // destination.
        fs::remove(home + "/Documents/Secret.txt");

        putBack({trashRow("Secret.txt", home + "/Documents", true)});

        ASSERT_EQ(bench.trashHelper->reclaimCalls.size(), c.reclaimCalls) << c.label;
        if (c.reclaimCalls) {
            EXPECT_EQ(bench.trashHelper->reclaimCalls[0], std::vector<std::string>{"Secret.txt"});
        }
        ASSERT_TRUE(model->putBackResult());
        EXPECT_EQ(model->putBackResult()->restored(), c.restored) << c.label;
        // The three failures give the same line; the helper's own "No." does not reach the user.
        const auto expectedLines = c.restored ? std::vector<std::string>{}
                                              : std::vector<std::string>{"Couldn't put back 'Secret.txt': system-owned."};
        EXPECT_EQ(model->putBackResult()->failureLines(), expectedLines) << c.label;
        EXPECT_EQ(model->pendingHelperSetupInfo(), !c.helperReady) << c.label;
        // Lowered by hand so that a notice raised in one case cannot be taken for the next one's.
        AppModelTestAccess::set(model->pendingHelperSetupInfo, false);
    }
}

// The first two count because the file reached its destination, even where the Trash copy could
// not be removed. The other two each give a line, in item order: a rejection is worded from its
// reason, a failure carries its own message.
TEST(PutBackResultTest, ACopyLeftInTheTrashStillCountsAsRestored) {
    const PutBackResult result{{
        {"a.txt", RestoreOutcome::restored("/Users/u/a.txt", RestoreStrategy::rename, "a.txt")},
        {"b.txt", RestoreOutcome::sourceRemoveFailed("/Volumes/D/b.txt", "b.txt")},
        {"c.txt", RestoreOutcome::rejected(RestoreRejection::destParentMissing)},
        {"d.txt", RestoreOutcome::failed("Trash unavailable")},
    }};
    EXPECT_EQ(result.restored(), 2);
    EXPECT_EQ(result.failureLines(),
              (std::vector<std::string>{"Can't put back 'c.txt': its original folder no longer exists.",
                                        "Couldn't put back 'd.txt': Trash unavailable."}));
}

}  // namespace
}  // namespace corvanta
