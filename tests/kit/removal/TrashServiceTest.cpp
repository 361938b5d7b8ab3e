/*
 * Exercises TrashService and FileManagerTrashMover on temporary folders. The service asks its
 * mover first; when that fails, it relocates the item into the Trash folder itself under a free
 * name, and when that fails too, it reports the mover's sentence with a reason drawn from the
 * item's state. Fake movers force one path or the other, and replaceable hooks stand in for the
 * relocation, the failure context and the list of Trash folders. Results come back as one
 * operation per item, in input order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "kit/removal/FileManagerTrashMover.h"
#include "kit/removal/RemovalTrashRefresh.h"
#include "kit/removal/TrashService.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/RealPath.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// Shared by the fake and the expectations, so a test can tell that a reported description came
// from the mover and not from the fallback.
constexpr char moverSentence[] = "The item could not be moved to the Trash by the mover.";

// Fails every move and counts the requests, which pushes the service onto its fallback and shows
// whether the mover was asked at all.
class FailingMover final : public TrashMoving {
public:
    Result<std::optional<FileURL>, TrashMoveError> moveToTrash(const FileURL&) const override {
        ++calls;
        return fail(TrashMoveError{moverSentence});
    }
    mutable std::atomic<int> calls{0};
};

// Reports success without saying where the item went.
class SilentMover final : public TrashMoving {
public:
    // An empty optional is still a success; only fail() makes the result an error.
    Result<std::optional<FileURL>, TrashMoveError> moveToTrash(const FileURL&) const override {
        return std::optional<FileURL>();
    }
};

// Each test gets its own temporary folder, and all paths are built below it. The .Trash folder is
// not created here, so tests that need it make it themselves.
class TrashServiceTest : public ::testing::Test {
protected:
    std::string path(const std::string& relative) const { return folder.path() + "/" + relative; }
    FileURL trash() const { return FileURL::directory(path(".Trash")); }
    std::string inTrash(const std::string& name) const { return path(".Trash/" + name); }

    // A service whose mover always fails, so every item takes the fallback into the Trash folder.
    TrashService fallbackService() const { return TrashService{.mover = failingMover, .trashDirectory = trash()}; }

    TemporaryFolder folder;
    // Shared ownership lets a test read the call count while a service holds the same mover.
    std::shared_ptr<FailingMover> failingMover = std::make_shared<FailingMover>();
};

TEST_F(TrashServiceTest, EmptyListTouchesNothing) {
    int relocations = 0;
    // Both ways out of the service are counted: the mover by its own counter, the fallback by this
    // relocation.
    TrashService service{.mover = failingMover,
                         .relocate = [&](const FileURL&, const FileURL&) -> Result<Done, Errno> {
                             ++relocations;
                             return Done{};
                         },
                         .trashDirectory = trash()};
    EXPECT_TRUE(service.moveToTrash({}).empty());
    EXPECT_EQ(failingMover->calls, 0);
    EXPECT_EQ(relocations, 0);
}

TEST_F(TrashServiceTest, MoverWithoutPlaceStillSucceedsButDoesNotCountAsMovedIntoTheTrash) {
    // The file a.txt is never created. The mover's answer alone makes the operation a success.
    TrashService service{.mover = std::make_shared<SilentMover>(), .trashDirectory = trash()};
    const auto operations = service.moveToTrash({FileURL::file(path("a.txt"))});
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_TRUE(operations[0].succeeded);
    EXPECT_FALSE(operations[0].trashedURL);
    EXPECT_FALSE(operations[0].errorDescription);
    EXPECT_FALSE(operations[0].failureReason);
    // Counting as moved into the Trash takes both a success and a known place. The silent success
    // lacks the place, a second operation with a place turns the answer to true, and marking that
    // one as failed turns it back.
    EXPECT_FALSE(RemovalTrashRefresh::movedItemsToTrash(operations));

    auto placed = operations;
    placed.push_back(placed[0]);
    placed.back().trashedURL = FileURL::file(inTrash("a.txt"));
    EXPECT_TRUE(RemovalTrashRefresh::movedItemsToTrash(placed));
    placed.back().succeeded = false;
    EXPECT_FALSE(RemovalTrashRefresh::movedItemsToTrash(placed));
}

TEST_F(TrashServiceTest, FallbackTakesFreeNamesInTheTrashFolder) {
    // Numbering starts at 2, goes before the last extension and climbs to the first free name.
    // With Notes.txt and Notes 2.txt taken, the first item becomes Notes 3.txt; it then occupies
    // that name itself, so the second becomes Notes 4.txt. A name such as .profile has no
    // extension, so its number goes at the end.
    const struct {
        const char* label;
        std::vector<std::string> alreadyInTrash;
        std::vector<std::string> items;     // relative to the test folder
        std::vector<std::string> expected;  // names taken in the Trash folder
    } cases[] = {
        {"same name twice, free Trash", {}, {"a/Notes.txt", "b/Notes.txt"}, {"Notes.txt", "Notes 2.txt"}},
        {"same name twice, names taken",
         {"Notes.txt", "Notes 2.txt"},
         {"a/Notes.txt", "b/Notes.txt"},
         {"Notes 3.txt", "Notes 4.txt"}},
        {"last extension only", {"archive.tar.gz"}, {"a/archive.tar.gz"}, {"archive.tar 2.gz"}},
        {"no extension", {"README"}, {"a/README"}, {"README 2"}},
        {"leading dot is no extension", {".profile"}, {"a/.profile"}, {".profile 2"}},
        {"awkward name", {"it's \"x\" \\ y.txt"}, {"a/it's \"x\" \\ y.txt"}, {"it's \"x\" \\ y 2.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh folder per case keeps the names taken in one case from shifting the numbers in
        // the next.
        TemporaryFolder scratch;
        const std::string trashPath = scratch.path() + "/.Trash";
        fixture::makeFolder(trashPath);
        for (const auto& name : c.alreadyInTrash) fixture::writeFile(trashPath + "/" + name, "old");
        std::vector<FileURL> urls;
        for (const auto& item : c.items) {
            // The content is the item's relative path, so a/Notes.txt and b/Notes.txt stay
            // distinguishable after they have been renamed in the Trash.
            fixture::writeFile(scratch.path() + "/" + item, item);
            urls.push_back(FileURL::file(scratch.path() + "/" + item));
        }

        TrashService service{.mover = failingMover, .trashDirectory = FileURL::directory(trashPath)};
        const auto operations = service.moveToTrash(urls);

        ASSERT_EQ(operations.size(), c.items.size());
        for (std::size_t i = 0; i < operations.size(); ++i) {
            EXPECT_TRUE(operations[i].succeeded);
            EXPECT_EQ(operations[i].originalURL, urls[i]);
            ASSERT_TRUE(operations[i].trashedURL);
            EXPECT_EQ(operations[i].trashedURL->path, trashPath + "/" + c.expected[i]);
            EXPECT_EQ(readFile(trashPath + "/" + c.expected[i], 1024).valueOr(""), c.items[i]);
        }
        // Items that were in the Trash beforehand keep both their names and their contents.
        for (const auto& name : c.alreadyInTrash) EXPECT_EQ(readFile(trashPath + "/" + name, 1024).valueOr(""), "old");
    }
}

TEST_F(TrashServiceTest, FailedFallbackReportsTheMoversSentenceAndTheReasonOfTheItemsState) {
    // This item is never created on disk. The failure context below supplies its state instead.
    const FileURL item = FileURL::file(path("Library/Containers/com.example/data"));
    int contextCalls = 0;
    // Either the relocation reports an error, or it claims success although nothing has arrived.
    // Both have to end as a failed operation.
    const struct {
        const char* label;
        TrashService::Relocation relocate;
    } cases[] = {
        {"relocation fails", [](const FileURL&, const FileURL&) -> Result<Done, Errno> { return fail(Errno{EACCES}); }},
        {"relocation claims success but leaves nothing",
         [](const FileURL&, const FileURL&) -> Result<Done, Errno> { return Done{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TrashService service{.mover = failingMover,
                             .failureContext =
                                 [&](const FileURL& url) {
                                     ++contextCalls;
                                     EXPECT_EQ(url, item);
                                     // An item that exists in a folder that cannot be written to
                                     // is what leads to needsAdministrator.
                                     return RemovalFailureContext{.itemExists = true, .parentWritable = false};
                                 },
                             .relocate = c.relocate,
                             .trashDirectory = trash()};
        const auto operations = service.moveToTrash({item});
        ASSERT_EQ(operations.size(), 1u);
        EXPECT_FALSE(operations[0].succeeded);
        EXPECT_FALSE(operations[0].trashedURL);
        // The mover's sentence is kept even when the fallback failed with an error of its own,
        // such as EACCES.
        EXPECT_EQ(operations[0].errorDescription, moverSentence);
        EXPECT_EQ(operations[0].failureReason, RemovalFailureReason::needsAdministrator);
    }
    // One question per failed item: two cases with one item each.
    EXPECT_EQ(contextCalls, 2);
}

TEST_F(TrashServiceTest, AnItemThatVanishedReadsAsMissing) {
    // With the Trash folder in place, the missing item is the only obstacle. No failure context is
    // given here, so the reason comes from the service's default.
    fixture::makeFolder(path(".Trash"));
    const auto operations = fallbackService().moveToTrash({FileURL::file(path("gone.txt"))});
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_FALSE(operations[0].succeeded);
    EXPECT_EQ(operations[0].failureReason, RemovalFailureReason::itemMissing);
    EXPECT_EQ(operations[0].errorDescription, moverSentence);
}

TEST_F(TrashServiceTest, DanglingLinksAreItemsAndOccupyTheirNames) {
    fixture::makeFolder(path(".Trash"));
    // Neither link has a target. A check that followed links would take Notes.txt in the Trash for
    // free and the item itself for missing.
    fixture::makeSymlink(inTrash("Notes.txt"), path("nowhere"));
    fixture::makeSymlink(path("a/Notes.txt"), path("also-nowhere"));

    const auto operations = fallbackService().moveToTrash({FileURL::file(path("a/Notes.txt"))});

    ASSERT_EQ(operations.size(), 1u);
    EXPECT_TRUE(operations[0].succeeded);
    ASSERT_TRUE(operations[0].trashedURL);
    EXPECT_EQ(operations[0].trashedURL->path, inTrash("Notes 2.txt"));
    EXPECT_TRUE(itemExists(FileURL::file(inTrash("Notes.txt"))));
    EXPECT_TRUE(itemExists(FileURL::file(inTrash("Notes 2.txt"))));
    // The link itself was moved, so nothing is left at its old path.
    EXPECT_FALSE(itemExists(FileURL::file(path("a/Notes.txt"))));
}

TEST_F(TrashServiceTest, BatchKeepsGoingPastFailures) {
    fixture::makeFolder(path(".Trash"));
    // The file "two" is never written, so the middle item fails and the one behind it still has to
    // move.
    fixture::writeFile(path("one"), "1");
    fixture::writeFile(path("three"), "3");
    const auto operations = fallbackService().moveToTrash(
        {FileURL::file(path("one")), FileURL::file(path("two")), FileURL::file(path("three"))});
    ASSERT_EQ(operations.size(), 3u);
    EXPECT_TRUE(operations[0].succeeded);
    EXPECT_FALSE(operations[1].succeeded);
    EXPECT_TRUE(operations[2].succeeded);
    EXPECT_NE(operations[0].id, operations[2].id);
}

// Whatever already lies in one of the user's Trash folders (the home's, a volume's, at any depth,
// however its path is spelled) stays there under its name: the mover is not asked and no move is
// heard of. A folder that only shares the Trash's name as a prefix is no Trash.
TEST_F(TrashServiceTest, AnItemAlreadyInATrashFolderStaysThereUnderItsName) {
    // Volumes keep a Trash per user in .Trashes, in a folder named after the uid.
    const std::string volumeTrash = path("Volume/.Trashes/" + std::to_string(::getuid()));
    fixture::writeFile(inTrash("Tool.app/Contents/Info.plist"), "tool");
    fixture::writeFile(inTrash("Folder/inside.txt"), "inside");
    fixture::writeFile(inTrash("Linked.txt"), "linked");
    fixture::writeFile(volumeTrash + "/Notes.txt", "notes");
    fixture::writeFile(path(".Trash2/near.txt"), "near");
    // The link leads back to the test folder, so home/.Trash/Linked.txt is another spelling of
    // .Trash/Linked.txt. Comparing plain path text would miss that it already lies in the Trash.
    fixture::makeSymlink(path("home"), folder.path());
    const std::vector<FileURL> left = {FileURL::directory(inTrash("Tool.app")), FileURL::file(inTrash("Folder/inside.txt")),
                                       FileURL::file(path("home/.Trash/Linked.txt")),
                                       FileURL::file(volumeTrash + "/Notes.txt")};
    const FileURL near = FileURL::file(path(".Trash2/near.txt"));
    std::vector<FileURL> heard;
    int finished = 0;
    TrashService service{.mover = failingMover,
                         .trashDirectory = trash(),
                         .trashFolders = [this, volumeTrash] {
                             // The folders are given as resolved paths, since the temporary folder
                             // may itself lie behind a link. Dereferencing relies on both
                             // existing, which the files written above ensure.
                             return std::vector<std::string>{*realPath(path(".Trash")), *realPath(volumeTrash)};
                         }};

    std::vector<FileURL> urls = left;
    // Puts the one movable item at index 2, between items that stay, so the test also shows that
    // the order is kept and the batch goes on after it.
    urls.insert(urls.begin() + 2, near);
    const auto operations =
        service.moveToTrash(urls, {.willMove = [&](const FileURL& url) { heard.push_back(url); },
                                   .finished = [&](const TrashOperation&) { ++finished; }});

    ASSERT_EQ(operations.size(), urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) {
        SCOPED_TRACE(urls[i].path);
        EXPECT_EQ(operations[i].originalURL, urls[i]);
        // The movable item is checked after the loop.
        if (urls[i] == near) continue;
        EXPECT_FALSE(operations[i].succeeded);
        EXPECT_FALSE(operations[i].trashedURL);
        EXPECT_EQ(operations[i].errorDescription, "It is already in the Trash, so it was left where it is.");
        EXPECT_EQ(operations[i].failureReason, RemovalFailureReason::other);
    }
    EXPECT_TRUE(operations[2].succeeded);
    EXPECT_EQ(operations[2].trashedURL, FileURL::file(inTrash("near.txt")));
    // Asked only for near.txt. It fails as usual, and the fallback then makes the move.
    EXPECT_EQ(failingMover->calls, 1);
    EXPECT_EQ(heard, std::vector<FileURL>{near});
    // finished is heard for all five items, including the four left in place, while willMove is
    // heard only for the one that moves.
    EXPECT_EQ(finished, static_cast<int>(urls.size()));
    EXPECT_EQ(readFile(inTrash("Tool.app/Contents/Info.plist"), 64).valueOr(""), "tool");
    EXPECT_EQ(readFile(inTrash("Folder/inside.txt"), 64).valueOr(""), "inside");
    EXPECT_EQ(readFile(inTrash("Linked.txt"), 64).valueOr(""), "linked");
    EXPECT_EQ(readFile(volumeTrash + "/Notes.txt", 64).valueOr(""), "notes");
}

TEST(FileManagerTrashMoverTest, MovesIntoTheHomeTrashUnderFreeNames) {
    // The home starts without a .Trash folder, so the mover has to create it on the first move.
    TemporaryFolder home;
    fixture::writeFile(home.path() + "/Documents/Notes.txt", "first");
    fixture::writeFile(home.path() + "/Desktop/Notes.txt", "second");
    const FileManagerTrashMover mover(home.path(), ::getuid());

    const auto first = mover.moveToTrash(FileURL::file(home.path() + "/Documents/Notes.txt"));
    // Same file name from another folder: Notes.txt is now taken by the first move, so this one
    // becomes Notes 2.txt.
    const auto second = mover.moveToTrash(FileURL::file(home.path() + "/Desktop/Notes.txt"));

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first.value(), FileURL::file(home.path() + "/.Trash/Notes.txt"));
    EXPECT_EQ(second.value(), FileURL::file(home.path() + "/.Trash/Notes 2.txt"));
    EXPECT_EQ(readFile(home.path() + "/.Trash/Notes 2.txt", 64).valueOr(""), "second");
}

TEST(FileManagerTrashMoverTest, FailureIsASentenceNamingTheItem) {
    TemporaryFolder home;
    const FileManagerTrashMover mover(home.path(), ::getuid());
    // The file was never written. The expected sentence names it by its last path component, not
    // by its full path.
    const auto result = mover.moveToTrash(FileURL::file(home.path() + "/Gone.txt"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().description,
              "The item \"Gone.txt\" could not be moved to the Trash because it no longer exists.");
}

}  // namespace
}  // namespace corvanta
