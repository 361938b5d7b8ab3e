/*
 * Checks how bundles the user does not own are moved to the Trash by one command run as
 * administrator. Most tests work on a fake disk and a fake runner: the mover picks eligible items,
 * settles free names, hands over one command text, and then judges each item by what the disk
 * shows. The runner's outcome changes the fake disk during the call, which is how a test decides
 * what the mover finds afterwards. The remaining tests use real temporary folders for path
 * resolution, for a home link that changes during the prompt, and for the command text as a real
 * shell reads it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>

#include "kit/common/CommandRunner.h"
#include "kit/removal/ElevatedTrashCommand.h"
#include "kit/removal/ElevatedTrashMover.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/RealPath.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

constexpr char trashPath[] = "/Users/me/.Trash";

// What stands at each path, standing in for the disk: folders, each with a number of its own, and links.
struct FakeDisk {
    std::map<std::string, DiskIdentity> items;
    // Counts up with each item made and is never reused on one disk, so an item put where another
    // stood has a different identity even at the same path.
    std::uint64_t made = 0;
    void folder(const std::string& path, std::uint64_t device = 1) { items[path] = {device, ++made, S_IFDIR}; }
    void link(const std::string& path) { items[path] = {1, ++made, S_IFLNK}; }
    bool exists(const FileURL& url) const { return items.count(url.path) != 0; }
    std::optional<DiskIdentity> identity(const FileURL& url) const {
        const auto found = items.find(url.path);
        if (found == items.end()) return std::nullopt;
        return found->second;
    }
    // Like a rename, this keeps the item's identity and changes only its path: the map node is
    // taken out, given a new key and put back. A missing source is ignored. An occupied
    // destination keeps its old item and the moved one is lost, so tests choose free destinations.
    // Only the exact path moves, not paths below it.
    void move(const std::string& source, const std::string& destination) {
        auto node = items.extract(source);
        if (!node) return;
        node.key() = destination;
        items.insert(std::move(node));
    }
};

// Records each command; `outcome` decides what the run did and how it ended.
class FakeShellRunner final : public PrivilegedShellRunning {
public:
    // The command is recorded before the outcome runs, so it can be inspected even when the
    // outcome is a failure. The Started argument goes unused.
    Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string& command, const Started& = {}) override {
        commands.push_back(command);
        return outcome();
    }
    std::vector<std::string> commands;
    // By default the run reports success and moves nothing; a test that expects a move must
    // replace this.
    std::function<Result<Done, PrivilegedRemovalError>()> outcome = [] { return Result<Done, PrivilegedRemovalError>(Done{}); };
};

// The mover's callbacks point back into this fixture and read its members at the time of each
// question. A test can therefore change the disk between the choice of names and the check after
// the command, and the mover sees the change.
class ElevatedTrashMoverTest : public ::testing::Test {
protected:
    ElevatedTrashMover mover() {
        return ElevatedTrashMover{.runner = runner,
                                  .renameProgram = "/Corvanta.app/Contents/MacOS/corvanta-trash-rename",
                                  .trashDirectory = FileURL::directory(trashPath),
                                  .candidateProvider =
                                      [this](const FileURL& url) {
                                          // A test's own candidate wins. Otherwise the item counts
                                          // as existing if the fake disk has it, as no symbolic
                                          // link and as not owned by the user, which makes an
                                          // existing bundle eligible by default.
                                          const auto found = candidates.find(url.path);
                                          if (found != candidates.end()) return found->second;
                                          return ElevationCandidate{url.path, disk.exists(url), false, false};
                                      },
                                  .fileExists = [this](const FileURL& url) { return disk.exists(url); },
                                  .identityOf = [this](const FileURL& url) { return disk.identity(url); },
                                  .deviceOf = [this](const FileURL& url) -> std::optional<std::uint64_t> {
                                      // A path not on the fake disk has no device. Many tests
                                      // never add the Trash folder itself, and their moves are
                                      // still expected to go ahead, so an unknown Trash device
                                      // must not rule an item out.
                                      const auto identity = disk.identity(url);
                                      if (!identity) return std::nullopt;
                                      return identity->device;
                                  },
                                  .openTrashFolder = [this](const FileURL&) { return handedTrash(); }};
    }
    // The folder handed to the command, as the fake disk shows it at each question.
    ElevatedTrashMover::HandedTrashFolder handedTrash() {
        // The path is settled once and copied into both callbacks, so later questions go to the
        // same folder even if realTrash changes. What they answer is still looked up on the disk
        // each time.
        const std::string handed = realTrash.value_or(trashPath);
        return {handed,
                [this, handed](const std::string& name) { return disk.identity(FileURL::file(handed + "/" + name)); },
                [this, handed]() -> std::optional<std::uint64_t> {
                    const auto identity = disk.identity(FileURL::directory(handed));
                    if (!identity) return std::nullopt;
                    return identity->device;
                }};
    }
    // A bundle owned by someone else, at its own resolved path.
    FileURL bundle(const std::string& path) {
        // The folder lands on device 1, the default, so it shares a volume with a Trash that was
        // added without another number.
        disk.folder(path);
        return FileURL::directory(path);
    }
    FakeDisk disk;
    FakeShellRunner runner;
    std::map<std::string, ElevationCandidate> candidates;
    std::optional<std::string> realTrash;  // none: the Trash is handed to the command as spelled
};

// The user and group id in the form the rename program takes them, as its first two arguments.
// They are read at run time so that the expected command holds for whoever runs the tests.
std::string owner() { return std::to_string(::geteuid()) + " " + std::to_string(::getegid()); }

TEST_F(ElevatedTrashMoverTest, NothingEligibleMeansNoPrompt) {
    EXPECT_TRUE(mover().moveToTrash({}).empty());
    // The three flags are existence, symbolic link and ownership, in that order: this item exists
    // and belongs to the user, the next exists but was reached through a link. Gone.app has no
    // entry and is not on the disk, so it takes the default and does not exist.
    candidates["/Applications/Mine.app"] = {"/Applications/Mine.app", true, false, true};
    candidates["/Applications/Link.app"] = {"/Applications/Real.app", true, true, false};
    const auto operations = mover().moveToTrash({FileURL::directory("/Applications/Gone.app"),
                                                 FileURL::directory("/Applications/Mine.app"),
                                                 FileURL::directory("/Applications/Link.app")});
    ASSERT_EQ(operations.size(), 3u);
    EXPECT_EQ(operations[0].errorDescription, "The item no longer exists.");
    EXPECT_EQ(operations[1].errorDescription, "You already own this item; it does not need administrator rights.");
    EXPECT_EQ(operations[2].errorDescription, "The item is a symbolic link, so it is not removed with elevated rights.");
    // Each refusal carries the same failure reason, even for the missing item; only the sentence
    // tells them apart.
    for (const auto& operation : operations) {
        EXPECT_FALSE(operation.succeeded);
        EXPECT_EQ(operation.failureReason, RemovalFailureReason::needsAdministrator);
    }
    EXPECT_TRUE(runner.commands.empty());
}

// Covers order, naming and quoting together. The ineligible nested bundle stands second in the
// request, so results must keep the order of the request while the command skips that item.
TEST_F(ElevatedTrashMoverTest, OneCommandMovesEveryEligibleBundleUnderFreeNames) {
    const FileURL quoted = bundle("/Applications/Bob's \"Best\" Tool.app");
    const FileURL foo = bundle("/Applications/Foo.app");
    const FileURL otherFoo = bundle("/Applications/Utilities/Foo.app");
    const FileURL nested = bundle("/Applications/Games/Baz.app");
    // Takes the plain name. The first Foo.app then becomes "Foo 2.app", and the second "Foo
    // 3.app", although "Foo 2.app" is not on the disk when names are chosen: names given out
    // earlier in the same batch count as taken.
    disk.folder(std::string(trashPath) + "/Foo.app");
    // Must match the names expected in the command below, because success is judged by finding
    // each bundle under its chosen name.
    runner.outcome = [this] {
        disk.move("/Applications/Bob's \"Best\" Tool.app", "/Users/me/.Trash/Bob's \"Best\" Tool.app");
        disk.move("/Applications/Foo.app", "/Users/me/.Trash/Foo 2.app");
        disk.move("/Applications/Utilities/Foo.app", "/Users/me/.Trash/Foo 3.app");
        return Result<Done, PrivilegedRemovalError>(Done{});
    };

    const auto operations = mover().moveToTrash({quoted, nested, foo, otherFoo});

    ASSERT_EQ(runner.commands.size(), 1u);
    // Each move runs in its own parentheses, so its change of folder does not carry over to the
    // next, and the steps are joined by && so that a failed one stops those after it. In a quoted
    // word '\'' closes the quote, adds a literal quote and opens it again, which is how Bob's
    // arrives whole.
    const auto step = [](const std::string& source, const std::string& name) {
        return "(cd -P -- '/Users/me/.Trash' && '/Corvanta.app/Contents/MacOS/corvanta-trash-rename' " + owner() +
               " '/Users/me/.Trash' " + source + " " + name + ")";
    };
    EXPECT_EQ(runner.commands[0],
              step("'/Applications/Bob'\\''s \"Best\" Tool.app'", "'Bob'\\''s \"Best\" Tool.app'") + " && " +
                  step("'/Applications/Foo.app'", "'Foo 2.app'") + " && " +
                  step("'/Applications/Utilities/Foo.app'", "'Foo 3.app'"));
    ASSERT_EQ(operations.size(), 4u);
    EXPECT_TRUE(operations[0].succeeded);
    EXPECT_EQ(operations[0].trashedURL->path, "/Users/me/.Trash/Bob's \"Best\" Tool.app");
    EXPECT_EQ(operations[1].errorDescription, "Only a top-level application bundle can be removed this way.");
    EXPECT_EQ(operations[2].trashedURL->path, "/Users/me/.Trash/Foo 2.app");
    EXPECT_EQ(operations[3].trashedURL->path, "/Users/me/.Trash/Foo 3.app");
    // Index 1 is left out: the nested bundle was refused and has a sentence instead of a Trash
    // path.
    for (const std::size_t i : {0u, 2u, 3u}) {
        EXPECT_EQ(operations[i].originalURL, (std::vector<FileURL>{quoted, nested, foo, otherFoo})[i]);
        EXPECT_FALSE(operations[i].errorDescription);
        EXPECT_FALSE(operations[i].failureReason);
    }
}

TEST_F(ElevatedTrashMoverTest, EveryOutcomeIsCheckedOnDisk) {
    // Each row gives the runner's answer, how many bundles really moved, and the sentence expected
    // for First, Gone and Second in that order. A cancelled prompt is reported for both eligible
    // bundles whatever the disk shows. After a failure or a reported success the disk decides:
    // with one move done and a failure returned, First counts as moved and Second as incomplete.
    const struct {
        const char* label;
        std::function<Result<Done, PrivilegedRemovalError>()> outcome;
        std::size_t movesDone;
        std::vector<std::optional<std::string>> sentences;  // absent: moved
    } cases[] = {
        {"cancelled", [] { return Result<Done, PrivilegedRemovalError>(fail(PrivilegedRemovalError::userCancelled())); }, 0,
         {ElevatedTrashMover::cancelledSentence, "The item no longer exists.", ElevatedTrashMover::cancelledSentence}},
        {"cancelled, yet something moved",
         [] { return Result<Done, PrivilegedRemovalError>(fail(PrivilegedRemovalError::userCancelled())); }, 1,
         {ElevatedTrashMover::cancelledSentence, "The item no longer exists.", ElevatedTrashMover::cancelledSentence}},
        {"partial failure",
         [] { return Result<Done, PrivilegedRemovalError>(fail(PrivilegedRemovalError::executionFailed("mv: Permission denied"))); },
         1, {std::nullopt, "The item no longer exists.", ElevatedTrashMover::incompleteSentence}},
        {"success reported, nothing moved", [] { return Result<Done, PrivilegedRemovalError>(Done{}); }, 0,
         {ElevatedTrashMover::notMovedSentence, "The item no longer exists.", ElevatedTrashMover::notMovedSentence}},
        {"everything moved", [] { return Result<Done, PrivilegedRemovalError>(Done{}); }, 2,
         {std::nullopt, "The item no longer exists.", std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh disk for each row; otherwise a bundle moved in an earlier row would still occupy
        // its name in the Trash, and the next one would get a numbered name instead. The commands
        // are cleared for the same reason, as exactly one is expected per row.
        disk = {};
        runner.commands.clear();
        const FileURL first = bundle("/Applications/First.app");
        const FileURL second = bundle("/Applications/Second.app");
        // Captures the row and both bundles by reference, which holds because the mover calls it
        // within the same pass of the loop and the next pass replaces it.
        runner.outcome = [&] {
            if (c.movesDone >= 1) disk.move(first.path, "/Users/me/.Trash/First.app");
            if (c.movesDone >= 2) disk.move(second.path, "/Users/me/.Trash/Second.app");
            return c.outcome();
        };

        const auto operations = mover().moveToTrash({first, FileURL::directory("/Applications/Gone.app"), second});

        EXPECT_EQ(runner.commands.size(), 1u);
        ASSERT_EQ(operations.size(), 3u);
        for (std::size_t i = 0; i < operations.size(); ++i) {
            SCOPED_TRACE(i);
            // An absent sentence means the item was moved, so success, a Trash path and a missing
            // failure reason all follow from that one value.
            EXPECT_EQ(operations[i].succeeded, !c.sentences[i]);
            EXPECT_EQ(operations[i].errorDescription, c.sentences[i]);
            EXPECT_EQ(operations[i].trashedURL.has_value(), !c.sentences[i]);
            EXPECT_EQ(operations[i].failureReason,
                      c.sentences[i] ? std::optional(RemovalFailureReason::needsAdministrator) : std::nullopt);
        }
    }
}

TEST_F(ElevatedTrashMoverTest, ARepeatedItemIsMovedOnceAndReportedForEachMention) {
    const FileURL foo = bundle("/Applications/Foo.app");
    runner.outcome = [this] {
        disk.move("/Applications/Foo.app", "/Users/me/.Trash/Foo.app");
        return Result<Done, PrivilegedRemovalError>(Done{});
    };
    const auto operations = mover().moveToTrash({foo, foo});
    ASSERT_EQ(operations.size(), 2u);
    // This text would join two steps, so its absence shows that the second mention added no move.
    // Both mentions then share the result of the single move.
    EXPECT_EQ(runner.commands[0].find(") && (cd"), std::string::npos) << "one move";
    EXPECT_TRUE(operations[0].succeeded);
    EXPECT_TRUE(operations[1].succeeded);
    // The records are separate although they describe one move, so each needs an id of its own.
    EXPECT_NE(operations[0].id, operations[1].id);
}

// Finding something at the chosen name is not enough; it must be the item that was there before.
// Linked is number 1 and Replaced number 2 on this disk, while the link and the folder put in
// their places get 3 and 4. The numbers differ, so both are reported as not moved even though the
// runner reports success.
TEST_F(ElevatedTrashMoverTest, ANameThatIsNotTheMovedBundleAfterwardsIsNoSuccess) {
    const FileURL linked = bundle("/Applications/Linked.app");
    const FileURL replaced = bundle("/Applications/Replaced.app");
    runner.outcome = [this] {
        // The bundle went elsewhere, and a link or another folder stands at the chosen name.
        disk.move("/Applications/Linked.app", "/etc/Linked.app");
        disk.link("/Users/me/.Trash/Linked.app");
        disk.move("/Applications/Replaced.app", "/etc/Replaced.app");
        disk.folder("/Users/me/.Trash/Replaced.app");
        return Result<Done, PrivilegedRemovalError>(Done{});
    };
    const auto operations = mover().moveToTrash({linked, replaced});
    ASSERT_EQ(operations.size(), 2u);
    for (const auto& operation : operations) {
        EXPECT_FALSE(operation.succeeded);
        EXPECT_EQ(operation.errorDescription, ElevatedTrashMover::notMovedSentence);
    }
}

// The command's rename step walks its folder without links, so it is given the Trash's real path;
// names are settled and the move judged there, and recorded in the Trash as the home spells it, as the
// platform Trash does.
TEST_F(ElevatedTrashMoverTest, TheCommandMovesIntoTheRealTrashFolderAndTheRecordKeepsTheHomeAsSpelled) {
    // The mover is still configured with /Users/me/.Trash; only the opened folder reports this
    // other path.
    realTrash = "/private/Users/me/.Trash";
    const FileURL foo = bundle("/Applications/Foo.app");
    // Occupies the name in the real folder only. Getting "Foo 2.app" shows that free names are
    // looked for there and not under the spelled path.
    disk.folder(*realTrash + "/Foo.app");
    runner.outcome = [this] {
        disk.move("/Applications/Foo.app", "/private/Users/me/.Trash/Foo 2.app");
        return Result<Done, PrivilegedRemovalError>(Done{});
    };
    const auto operations = mover().moveToTrash({foo});
    ASSERT_EQ(runner.commands.size(), 1u);
    EXPECT_EQ(runner.commands[0], "(cd -P -- '/private/Users/me/.Trash' && "
                                  "'/Corvanta.app/Contents/MacOS/corvanta-trash-rename' " +
                                      owner() + " '/private/Users/me/.Trash' '/Applications/Foo.app' 'Foo 2.app')");
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_TRUE(operations[0].succeeded);
    // The new name comes from the real folder and the folder part from the home as spelled, so the
    // record differs from the path in the command.
    EXPECT_EQ(operations[0].trashedURL, FileURL::directory("/Users/me/.Trash/Foo 2.app"));
}

// What the rename step will accept: the user's own real folder, however the path to it is spelled.
TEST(ResolvedTrashFolderTest, IsTheOwnRealFolderAPathLeadsTo) {
    TemporaryFolder folder;
    char real[PATH_MAX];
    ASSERT_NE(::realpath(folder.path().c_str(), real), nullptr);
    // The temporary folder may itself be reached through a link, so expected paths are built from
    // its resolved form while the inputs keep the unresolved one.
    const std::string top = real;
    fixture::makeFolder(folder.path() + "/data/home/me/.Trash");
    fixture::makeFolder(folder.path() + "/data/home/linked");
    fixture::makeSymlink(folder.path() + "/home", "data/home");
    fixture::makeSymlink(folder.path() + "/data/home/linked/.Trash", folder.path() + "/data/home/me/.Trash");
    const std::string trash = top + "/data/home/me/.Trash";
    // Links on the way to the Trash are followed, and so are "." and ".." steps: home/linked/../me
    // leads to data/home/me. The result is empty when the owner is another user, when the folder
    // is missing, or when .Trash is itself a link, with or without a trailing slash, even though
    // that link leads to the user's own Trash.
    const struct {
        std::string path;
        uid_t owner;
        std::optional<std::string> resolved;
    } cases[] = {
        {folder.path() + "/data/home/me/.Trash", ::geteuid(), trash},
        {folder.path() + "/home/me/.Trash", ::geteuid(), trash},
        {folder.path() + "/home/me/./.Trash", ::geteuid(), trash},
        {folder.path() + "/home/linked/../me/.Trash/", ::geteuid(), trash},
        {folder.path() + "/home/me/.Trash", ::geteuid() + 1, std::nullopt},
        {folder.path() + "/home/linked/.Trash", ::geteuid(), std::nullopt},
        {folder.path() + "/home/linked/.Trash/", ::geteuid(), std::nullopt},
        {folder.path() + "/home/nobody/.Trash", ::geteuid(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto opened = openResolvedTrashFolder(FileURL::directory(c.path), c.owner);
        EXPECT_EQ(opened ? std::optional(opened->realPath) : std::nullopt, c.resolved);
        if (opened) {
            // Asks the open folder itself where it is, so the handle and the reported path must
            // name the same folder.
            EXPECT_EQ(realPathOf(opened->folder.get()), trash);
        }
    }
}

// A home reached through a link the user may change: the command gets the Trash folder it leads to
// before the prompt, and a move that reached that folder is recorded even when the home's spelling
// leads elsewhere by the time the command has run.
TEST(ElevatedTrashMoverOnDiskTest, AMoveIsJudgedInTheFolderTheCommandWasHandedWhateverTheHomeLeadsToAfter) {
    TemporaryFolder folder;
    // Resolved up front because the command is expected to hold the real path, and the comparison
    // below is made on text.
    const std::string top = *realPath(folder.path());
    fixture::makeFolder(top + "/data/first/.Trash");
    fixture::makeFolder(top + "/data/second/.Trash");
    // The home starts out leading to data/first; the runner later makes it lead to data/second.
    fixture::makeSymlink(top + "/home", "data/first");
    fixture::writeFile(top + "/Applications/Foo.app/Contents/Info.plist", "bundle");
    // The bundle lies under /Applications as the guard requires; the disk holds it below `top`.
    const auto onDisk = [top](const FileURL& url) { return FileURL{top + url.path, url.isDirectory}; };

    // Does the work of the command on the real disk and then changes the home link, all before it
    // returns. The mover therefore opens the Trash before the change and judges the move after it.
    struct SwappingRunner final : PrivilegedShellRunning {
        std::string top;
        std::string command;
        // The new link is made under another name and renamed over the old one, because symlink
        // cannot replace an existing path. If a step fails, the runner returns an error, so a
        // broken setup does not pass for a finished move.
        Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string& text, const Started& = {}) override {
            command = text;
            // The command's move, into the folder it names; then, while the prompt is still up, the
            // user points the home elsewhere.
            if (::rename((top + "/Applications/Foo.app").c_str(), (top + "/data/first/.Trash/Foo.app").c_str()) != 0 ||
                ::symlink("data/second", (top + "/home.new").c_str()) != 0 ||
                ::rename((top + "/home.new").c_str(), (top + "/home").c_str()) != 0)
                return fail(PrivilegedRemovalError::executionFailed("the fake command failed"));
            return Done{};
        }
    } runner;
    runner.top = top;
    // The item callbacks look below top, while the Trash path already includes it. openTrashFolder
    // is not set, unlike in the fixture, so the folder is opened by the mover's default on the
    // real disk.
    const ElevatedTrashMover mover{
        .runner = runner,
        .renameProgram = "/Corvanta.app/Contents/MacOS/corvanta-trash-rename",
        .trashDirectory = FileURL::directory(top + "/home/.Trash"),
        .candidateProvider = [](const FileURL& url) { return ElevationCandidate{url.path, true, false, false}; },
        .fileExists = [onDisk](const FileURL& url) { return itemExists(onDisk(url)); },
        .identityOf = [onDisk](const FileURL& url) { return DiskIdentity::current(onDisk(url)); },
        .deviceOf = [onDisk](const FileURL& url) { return ElevatedTrashMover::deviceHolding(onDisk(url)); }};

    const auto operations = mover.moveToTrash({FileURL::directory("/Applications/Foo.app")});

    // The command names data/first, the folder the home led to before the prompt, and not the
    // link.
    EXPECT_NE(runner.command.find(" '" + top + "/data/first/.Trash' '/Applications/Foo.app' 'Foo.app'"),
              std::string::npos)
        << runner.command;
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_TRUE(operations[0].succeeded) << operations[0].errorDescription.value_or("");
    // This path leads to data/second by now, where the bundle is not. The record keeps the
    // spelling, and the next check finds the bundle in data/first; a judgement made through the
    // spelled path would have reported a failure.
    EXPECT_EQ(operations[0].trashedURL, FileURL::directory(top + "/home/.Trash/Foo.app"));
    EXPECT_TRUE(itemExists(FileURL::file(top + "/data/first/.Trash/Foo.app/Contents/Info.plist")));
}

// A rename cannot leave its mount: such an item never reaches the command, and one whose Trash
// moved to another mount meanwhile is reported as such, with no call for administrator rights.
TEST_F(ElevatedTrashMoverTest, AnItemOnAnotherVolumeThanTheTrashIsNeverPartOfTheCommand) {
    // Here the Trash needs a device, since the volumes are compared: Trash and Near are on 1, Away
    // on 2.
    disk.folder(trashPath, 1);
    const FileURL near = bundle("/Applications/Near.app");
    disk.folder("/Applications/Utilities/Away.app", 2);
    const FileURL away = FileURL::directory("/Applications/Utilities/Away.app");
    const std::string awaySentence = "'Away.app' is on another volume than your Trash, so it can't be moved there.";
    EXPECT_EQ(ElevatedTrashMover::otherVolumeSentence("Away.app"), awaySentence);

    // With no other item in the request, leaving this one out leaves no command, so the user is
    // not asked for a password.
    const auto alone = mover().moveToTrash({away});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].errorDescription, awaySentence);
    EXPECT_EQ(alone[0].failureReason, RemovalFailureReason::other) << "no administrator rights would help";
    EXPECT_TRUE(runner.commands.empty()) << "no prompt for nothing";

    runner.outcome = [this] {
        disk.move("/Applications/Near.app", "/Users/me/.Trash/Near.app");
        return Result<Done, PrivilegedRemovalError>(Done{});
    };
    // The refused item comes first, so its result has to keep index 0 although the command holds
    // only the second one.
    const auto mixed = mover().moveToTrash({away, near});
    ASSERT_EQ(runner.commands.size(), 1u);
    EXPECT_EQ(runner.commands[0].find("Away.app"), std::string::npos);
    EXPECT_EQ(mixed[0].errorDescription, awaySentence);
    EXPECT_TRUE(mixed[1].succeeded);

    // The Trash becomes another mount's while the prompt is up: the command refuses the move.
    const FileURL late = bundle("/Applications/Late.app");
    // Late and the Trash are both on device 1 when the command is built, so the item passes the
    // first check. The outcome then puts the Trash on 3 and moves nothing. The check afterwards
    // compares 1 with 3 and gives the volume sentence, although the runner reported success.
    runner.outcome = [this] {
        disk.folder(trashPath, 3);
        return Result<Done, PrivilegedRemovalError>(Done{});
    };
    const auto skipped = mover().moveToTrash({late});
    // One command from the mixed request and one from this one; the request for Away alone added
    // none.
    EXPECT_EQ(runner.commands.size(), 2u);
    EXPECT_EQ(skipped[0].errorDescription, "'Late.app' is on another volume than your Trash, so it can't be moved there.");
    EXPECT_EQ(skipped[0].failureReason, RemovalFailureReason::other);
}

// The command text as the shell reads it: awkward names arrive intact and nothing is overwritten.
TEST(ElevatedTrashCommandShellTest, AwkwardNamesSurviveTheShell) {
    TemporaryFolder folder;
    // Covers both kinds of quote, a backslash, two forms of command substitution, shell operators
    // and a line break. Each name is also the content of its bundle's file.
    const std::vector<std::string> names = {"Bob's Tool.app", "Say \"Hi\".app", "back\\slash.app", "$(touch pwned).app",
                                            "`id` & more; ls.app", "new\nline.app"};
    std::vector<ElevatedTrashCommand::Move> moves;
    for (const auto& name : names) {
        fixture::writeFile(folder.path() + "/Applications/" + name + "/Contents/Info.plist", name);
        moves.push_back({folder.path() + "/Applications/" + name, folder.path() + "/.Trash/" + name});
    }
    // Kept must be the last move. Its name is taken in the Trash, so its step fails, and as the
    // steps are joined by && any move placed after it would not run.
    fixture::writeFile(folder.path() + "/Applications/Kept.app/Contents/Info.plist", "source");
    fixture::writeFile(folder.path() + "/.Trash/Kept.app", "already in the Trash");
    moves.push_back({folder.path() + "/Applications/Kept.app", folder.path() + "/.Trash/Kept.app"});

    // Run from inside the folder, so that a substitution that ran would leave "pwned" there.
    const CommandResult result = CommandRunner().runWithStatus(
        "/bin/sh", {"-c", "cd " + ElevatedTrashCommand::shellQuote(folder.path()) + " && " +
                              ElevatedTrashCommand::command(moves, ::geteuid(), ::getegid(),
                                                                            CORVANTA_TRASH_RENAME_EXECUTABLE)});

    // The failed last step gives the whole chain its exit status, while the moves before it stay
    // done.
    EXPECT_NE(result.status, 0) << "the last move was skipped: " << result.output;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(itemExists(FileURL::file(folder.path() + "/.Trash/" + name + "/Contents/Info.plist")));
        EXPECT_FALSE(itemExists(FileURL::file(folder.path() + "/Applications/" + name)));
    }
    // Two places are checked because the shell starts in the folder and each step changes into
    // .Trash, so a substitution could have run in either.
    EXPECT_FALSE(itemExists(FileURL::file(folder.path() + "/pwned")));
    EXPECT_FALSE(itemExists(FileURL::file(folder.path() + "/.Trash/pwned")));
    // The refused move must leave both sides as they were: the source still in place and the file
    // in the Trash with its old content.
    EXPECT_TRUE(itemExists(FileURL::file(folder.path() + "/Applications/Kept.app")));
    EXPECT_EQ(readFile(folder.path() + "/.Trash/Kept.app", 64).valueOr(""), "already in the Trash");
}

}  // namespace
}  // namespace corvanta
