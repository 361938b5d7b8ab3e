/*
 * Runs RemovalRunner::perform against temporary folders and a fake launchctl, and checks what the
 * resulting transaction reports. Findings are pinned to the disk object they were built from, so a
 * test can replace the object or alter the pinned identity and expect a refusal. Background
 * services are dealt with first, then the items move in plan order, and refused items are reported
 * after the moved ones. The last test covers makeRecord, which joins a transaction with the
 * snapshots taken before and after it.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "kit/analysis/ChangedSinceAnalysis.h"
#include "kit/removal/RemovalRunner.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/Uuid.h"
#include "testing/FakeCommandRunner.h"
#include "testing/FixtureFiles.h"
#include "testing/MacHomeBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// The launchctl service target in the GUI domain of the user running the tests, for example
// gui/501/com.example.notes.agent. The uid is read at run time so that answers and expected calls
// match on any account.
std::string target(const std::string& label) { return "gui/" + std::to_string(::getuid()) + "/" + label; }

// A finding as the analysis builds it: its disk identity is taken now.
FileFinding pinnedFinding(FindingKind kind, const std::string& path, bool isDirectory = false) {
    // The item has to exist before this call, since its identity is read from disk here. Whatever
    // takes its place under the same path later counts as changed.
    return FileFinding(makeUuidString(), FileURL{path, isDirectory}, kind, FindingConfidence::safeToRemove, 90, {},
                       std::nullopt, std::nullopt, false, std::nullopt, std::nullopt);
}

// Watches how many launchctl calls were made before the first item moved, then moves for real.
class ObservingMover final : public TrashMoving {
public:
    // Keeps only a reference to the fake runner, which therefore has to outlive the mover. The
    // real moves go to a FileManagerTrashMover for the given home.
    ObservingMover(const FakeCommandRunner& runner, std::string home) : runner_(runner), mover_(std::move(home), ::getuid()) {}
    Result<std::optional<FileURL>, TrashMoveError> moveToTrash(const FileURL& url) const override {
        // Only the first move stores the count; later moves leave it alone. Being an optional, it
        // also tells "no move yet" apart from "moved after zero calls".
        if (!callsBeforeFirstMove) callsBeforeFirstMove = runner_.calls().size();
        return mover_.moveToTrash(url);
    }
    // Mutable because moveToTrash is const in the interface.
    mutable std::optional<std::size_t> callsBeforeFirstMove;

private:
    const FakeCommandRunner& runner_;
    FileManagerTrashMover mover_;
};

// Replaces a file by a new one under the same name: another file-system object.
void replaceFile(const std::string& path) {
    // The new file is written next to the old one and renamed over it. Both exist for a moment, so
    // the new one cannot receive the old one's file number, which could happen if the old file
    // were deleted first.
    const std::string replacement = path + ".new";
    fixture::writeFile(replacement, "replaced");
    // A fatal assertion leaves only this helper, not the calling test, and it needs a function
    // that returns void.
    ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
}

TEST(RemovalRunnerTest, RemovesAnApplicationFromAFixtureHomeInTheSafeOrder) {
    TemporaryFolder folder;
    MacHomeBuilder home(folder.path());
    home.standardFolders();
    const std::string app = home.app("Applications/Notes Tool.app").identifier("com.example.notes").build();
    const std::string agent = home.textFile("Library/LaunchAgents/com.example.notes.agent.plist", "<plist/>");
    const std::string notes = home.textFile("Library/Application Support/Notes Tool/Notes.txt", "mine");
    const std::string archive = home.textFile("Library/Logs/Notes Tool/archive.tar.gz", "log");
    const std::string readme = home.textFile("Library/Application Support/Notes Tool/Docs/README", "read me");
    const std::string preferences = home.textFile("Library/Preferences/com.example.notes.plist", "<plist/>");
    // These older items occupy names in the Trash, so the moved ones have to take the next free
    // name: with Notes.txt and Notes 2.txt present, the note becomes Notes 3.txt.
    for (const char* name : {"Notes.txt", "Notes 2.txt", "archive.tar.gz", "README"})
        home.textFile(std::string(".Trash/") + name, "older");

    // Listed out of plan order on purpose, with the application first, so the expected order can
    // only come from sorting.
    const std::vector<FileFinding> findings = {
        pinnedFinding(FindingKind::application, app, true), pinnedFinding(FindingKind::applicationSupport, notes),
        pinnedFinding(FindingKind::preference, preferences), pinnedFinding(FindingKind::log, archive),
        pinnedFinding(FindingKind::launchAgent, agent), pinnedFinding(FindingKind::applicationSupport, readme)};
    // Has to follow the building of the findings. Done earlier, the replacement itself would be
    // pinned and nothing would look changed.
    replaceFile(preferences);

    FakeCommandRunner launchd;
    // Only the agent gets answers. The helper is left to the fake's default reply, which the
    // runner reads as a service that is not registered.
    launchd.answer({"/bin/launchctl", "print", target("com.example.notes.agent")}, CommandResult{0, "state = running"});
    launchd.answer({"/bin/launchctl", "bootout", target("com.example.notes.agent")}, CommandResult{0, ""});
    launchd.answer({"/bin/launchctl", "disable", target("com.example.notes.agent")}, CommandResult{0, ""});
    const auto mover = std::make_shared<ObservingMover>(launchd, home.home());
    const RemovalRunner runner{
        .trashService = TrashService{.mover = mover, .trashDirectory = FileURL::directory(home.path(".Trash"))},
        .backgroundServiceController = BackgroundServiceController(launchd)};
    const AppIdentity identity{
        .name = "Notes Tool",
        .bundleIdentifier = "com.example.notes",
        .backgroundServiceIdentifiers =
            std::vector<std::string>{"com.example.notes.agent", "com.example.notes.helper", "com.apple.notes"}};

    const auto transaction = runner.perform(findings, identity);

    using Call = FakeCommandRunner::Call;
    // The registered agent is printed, booted out and disabled, in that order. The helper stops
    // after print because there is nothing to pause, and com.apple.notes draws no call at all.
    EXPECT_EQ(launchd.calls(), (std::vector<Call>{{"/bin/launchctl", {"print", target("com.example.notes.agent")}},
                                                  {"/bin/launchctl", {"bootout", target("com.example.notes.agent")}},
                                                  {"/bin/launchctl", {"disable", target("com.example.notes.agent")}},
                                                  {"/bin/launchctl", {"print", target("com.example.notes.helper")}}}));
    // Three calls for the agent and one for the helper, all made before the first file leaves its
    // place.
    EXPECT_EQ(mover->callsBeforeFirstMove, 4u);
    // Three identifiers give two operations, because com.apple.notes is left out of the result as
    // well.
    ASSERT_EQ(transaction.backgroundOperations.size(), 2u);
    EXPECT_TRUE(transaction.backgroundOperations[0].paused);
    EXPECT_FALSE(transaction.backgroundOperations[1].wasRegistered);

    // The agent leads as a service and the bundle closes the list. In between, paths decide:
    // Docs/README sorts before Notes.txt, and Application Support before Logs. The replaced
    // preferences file is absent because it was never due to move.
    const std::vector<FileURL> expectedOrder = {FileURL::file(agent), FileURL::file(readme), FileURL::file(notes),
                                                FileURL::file(archive), FileURL::directory(app)};
    EXPECT_EQ(transaction.orderedURLs, expectedOrder);

    const std::vector<std::string> expectedTrashNames = {"com.example.notes.agent.plist", "README 2", "Notes 3.txt",
                                                         "archive.tar 2.gz", "Notes Tool.app"};
    // Five moves and one refusal. The loop covers the moves, which line up index by index with the
    // expected order and names.
    ASSERT_EQ(transaction.trashOperations.size(), 6u);
    for (std::size_t i = 0; i < expectedTrashNames.size(); ++i) {
        SCOPED_TRACE(expectedTrashNames[i]);
        const TrashOperation& operation = transaction.trashOperations[i];
        EXPECT_TRUE(operation.succeeded);
        EXPECT_EQ(operation.originalURL, expectedOrder[i]);
        EXPECT_EQ(operation.trashedURL, FileURL::file(home.path(".Trash/" + expectedTrashNames[i])));
        EXPECT_TRUE(itemExists(FileURL::file(home.path(".Trash/" + expectedTrashNames[i]))));
    }
    // The content shows that the fixture's own note arrived here, since the items already in the
    // Trash contain "older".
    EXPECT_EQ(readFile(home.path(".Trash/Notes 3.txt"), 64).valueOr(""), "mine");

    // By path the preferences would come after the log and before the bundle, yet the refusal is
    // reported at the very end.
    const TrashOperation& refused = transaction.trashOperations.back();
    EXPECT_EQ(refused.originalURL, FileURL::file(preferences));
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(refused.errorDescription,
              "It changed after it was analyzed, so it was left where it is. Analyze again to review it.");
    EXPECT_EQ(refused.failureReason, RemovalFailureReason::changedSinceAnalysis);
    EXPECT_EQ(readFile(preferences, 64).valueOr(""), "replaced");
}

// Moves nothing and says nothing about where things went.
class NullMover final : public TrashMoving {
public:
    Result<std::optional<FileURL>, TrashMoveError> moveToTrash(const FileURL&) const override {
        return std::optional<FileURL>();
    }
};

TEST(RemovalRunnerTest, TheFlagDecidesWhichServicesArePaused) {
    TemporaryFolder folder;
    // NullMover leaves the folder where it is, so one bundle can serve all the cases below.
    const std::string bundle = folder.path() + "/Tool.app";
    fixture::makeFolder(bundle);
    FileFinding unchangedBundle = pinnedFinding(FindingKind::application, bundle, true);
    FileFinding changedBundle = unchangedBundle;
    // A file number that is off by one makes the pinned identity differ from the disk without
    // touching the folder. The dereference relies on the folder having existed when the finding
    // was built.
    changedBundle.diskIdentity->fileNumber += 1;
    // Points at the same folder as the bundle, so only the kind differs: without an application
    // finding, services are not paused by default.
    FileFinding cache = pinnedFinding(FindingKind::cache, bundle, true);
    const AppIdentity identity{.name = "Tool", .backgroundServiceIdentifiers = std::vector<std::string>{"com.example.tool.agent"}};

    // Without a flag, services are paused only if an application finding really goes ahead. A
    // given flag wins either way: true pauses with nothing to move, and false leaves services
    // alone although the bundle goes.
    const struct {
        const char* label;
        std::vector<FileFinding> findings;
        std::optional<bool> flag;
        bool pauses;
        std::size_t moves;
    } cases[] = {
        {"absent, bundle goes ahead", {unchangedBundle}, std::nullopt, true, 1},
        {"absent, bundle refused as changed", {changedBundle}, std::nullopt, false, 0},
        {"absent, no bundle", {cache}, std::nullopt, false, 1},
        {"true, nothing to move", {}, true, true, 0},
        {"false, bundle goes ahead", {unchangedBundle}, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeCommandRunner launchd;
        const RemovalRunner runner{.trashService = TrashService{.mover = std::make_shared<NullMover>()},
                                   .backgroundServiceController = BackgroundServiceController(launchd)};
        const auto transaction = runner.perform(c.findings, identity, c.flag);
        EXPECT_EQ(transaction.backgroundOperations.size(), c.pauses ? 1u : 0u);
        // The identity names one service and the fake has no answer for it, so a pause amounts to
        // a single print call.
        EXPECT_EQ(launchd.calls().size(), c.pauses ? 1u : 0u);
        EXPECT_EQ(transaction.orderedURLs.size(), c.moves);
        // Refused findings get an operation too. The changed bundle, for instance, gives no moves
        // but one operation.
        EXPECT_EQ(transaction.trashOperations.size(), c.findings.size());
    }

    FakeCommandRunner launchd;
    const RemovalRunner runner{.trashService = TrashService{.mover = std::make_shared<NullMover>()},
                               .backgroundServiceController = BackgroundServiceController(launchd)};
    // The refused bundle is passed first but reported second, behind the cache item that moved.
    const auto transaction = runner.perform({changedBundle, cache}, identity);
    ASSERT_EQ(transaction.trashOperations.size(), 2u);
    EXPECT_TRUE(transaction.trashOperations[0].succeeded);
    EXPECT_EQ(transaction.trashOperations[1].failureReason, RemovalFailureReason::changedSinceAnalysis);
}

TEST(RemovalRunnerTest, MakeRecordKeepsTheTransactionAndTheSnapshots) {
    const RemovalRunner::Transaction transaction{
        .backgroundOperations = {},
        .trashOperations = {TrashOperation{.id = makeUuidString(),
                                           .originalURL = FileURL::file("/Users/me/Library/Caches/x"),
                                           .trashedURL = FileURL::file("/Users/me/.Trash/x"),
                                           .succeeded = true,
                                           .errorDescription = std::nullopt,
                                           .failureReason = std::nullopt}},
        .orderedURLs = {FileURL::file("/Users/me/Library/Caches/x")}};
    const AnalysisSnapshot before{.id = makeUuidString(),
                                  .createdAt = Date(std::chrono::seconds(1714564800)),
                                  .appURL = FileURL::directory("/Applications/Tool.app"),
                                  .identity = AppIdentity{.name = "Tool"},
                                  .isApplicationRunning = false,
                                  .findings = {}};
    // The new id is the only difference between the two snapshots, so it is what would reveal them
    // being swapped in the record.
    AnalysisSnapshot after = before;
    after.id = makeUuidString();
    // One hour (3600 seconds) after the snapshots, so the record's date cannot be mistaken for
    // theirs.
    const Date when(std::chrono::seconds(1714568400));

    const UninstallRecord record = RemovalRunner::makeRecord(transaction, before, after, when);

    EXPECT_TRUE(isUuidString(record.id));
    EXPECT_EQ(record.createdAt, when);
    EXPECT_EQ(record.identity, before.identity);
    EXPECT_EQ(record.preRemovalSnapshot, before);
    EXPECT_EQ(record.operations, transaction.trashOperations);
    EXPECT_EQ(record.postRemovalSnapshot, after);
    EXPECT_EQ(record.backgroundServiceOperations, std::vector<BackgroundServiceOperation>{});
    // A new record has no follow-up snapshot yet.
    EXPECT_FALSE(record.followUpSnapshot);
    // Each call makes a fresh record id, even for the same transaction, and a missing snapshot
    // after the removal is accepted.
    EXPECT_NE(RemovalRunner::makeRecord(transaction, before, std::nullopt, when).id, record.id);
}

}  // namespace
}  // namespace corvanta
