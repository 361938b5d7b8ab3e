/*
 * Puts real files back from a temporary Trash with RestoreExecutor::restore and checks the
 * outcome, the restored content and what remains in the Trash. The fixture builds a home with a
 * Trash and a Documents folder, and its restore helper forms the record of name, original parent
 * and original name. On one volume an item is renamed; a forced copy or a second volume takes the
 * path of copy, check and removal of the source. Refusals are checked for leaving both sides as
 * they were. Tests that need a mount or another user run in a child and answer by exit status.
 */
#include "kit/trash-changes/RestoreExecutor.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/FileFlags.h"
#include "testing/ChildProcess.h"
#include "testing/FileFlagsFixtures.h"
#include "testing/TemporaryFolder.h"
#include "tests/kit/removal/RemovalTestSupport.h"

namespace corvanta {

// It stands outside the unnamed namespace because GoogleTest finds it by argument-dependent
// lookup, which searches the namespace of RestoreOutcome itself.
inline void PrintTo(const RestoreOutcome& outcome, std::ostream* out) {
    *out << "kind " << static_cast<int>(outcome.kind) << " to \"" << outcome.to << "\" strategy "
         << static_cast<int>(outcome.strategy) << " rejection " << static_cast<int>(outcome.rejection) << " note \""
         << outcome.note << "\"";
}

namespace {

using namespace testsupport;

// readlink adds no terminating zero, so the returned length sets the end of the string. A path
// that is no link gives an empty string, which cannot equal an expected target.
std::string linkTarget(const std::string& path) {
    char buffer[4096];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    return length < 0 ? "" : std::string(buffer, static_cast<std::size_t>(length));
}

class RestoreExecutorTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = realPathOf(folder.path());
        home = base + "/home";
        trash = home + "/.Trash";
        documents = home + "/Documents";
        makeFolder(home);
        makeFolder(trash);
        makeFolder(documents);
        // One root: the Trash folder, the volume it belongs to, and a flag that the external root
        // in the last test sets to false.
        roots = {{trash, "/", true}};
    }
    void TearDown() override { clearFlagsBelow(base); }

    // The name in the Trash serves as the original name too unless a test passes another. An empty
    // string counts as passed, so the empty name can be tested.
    RestoreOutcome restore(const std::string& name, const std::string& originalParent, bool forceCopy = false,
                           std::optional<std::string> originalName = std::nullopt) {
        return RestoreExecutor::restore(trash + "/" + name, {name, originalParent, originalName.value_or(name)}, roots,
                                        forceCopy);
    }

    // A folder with a nested folder, a hidden file, a link, an attribute and a locked file.
    void makeProject(const std::string& path) {
        makeFolder(path);
        makeFolder(path + "/src");
        writeFile(path + "/src/main.cpp", "int main() {}\n");
        writeFile(path + "/.config", std::string(100000, 'c'));
        ASSERT_EQ(::symlink("src/main.cpp", (path + "/link").c_str()), 0);
        ASSERT_EQ(::setxattr((path + "/.config").c_str(), "user.comment", "kept", 4, 0), 0);
        // The lock comes last, as a locked file could no longer be written.
        ASSERT_TRUE(setFlagsAtPath(path + "/src/main.cpp", FileFlags::UF_IMMUTABLE));
    }

    void expectProject(const std::string& path) {
        EXPECT_EQ(readText(path + "/src/main.cpp"), "int main() {}\n");
        EXPECT_EQ(readText(path + "/.config"), std::string(100000, 'c'));
        EXPECT_EQ(linkTarget(path + "/link"), "src/main.cpp");
        // The zeroed buffer is longer than the 4 bytes of the value, so what getxattr stores
        // without a terminator can still be compared as a C string.
        char value[8] = {};
        EXPECT_EQ(::getxattr((path + "/.config").c_str(), "user.comment", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }

    TemporaryFolder folder;
    std::string base, home, trash, documents;
    std::vector<TrashLocator::Root> roots;
};

TEST_F(RestoreExecutorTest, OnOneVolumeTheItemMovesBackWithOneRename) {
    writeFile(trash + "/notes.txt", "my notes");
    // The last argument is the original name, which stays "notes.txt" even where the item has to
    // land under another name.
    EXPECT_EQ(restore("notes.txt", documents), RestoreOutcome::restored(documents + "/notes.txt", RestoreStrategy::rename, "notes.txt"));
    EXPECT_EQ(readText(documents + "/notes.txt"), "my notes");
    EXPECT_FALSE(exists(trash + "/notes.txt"));
}

TEST_F(RestoreExecutorTest, ItemsComeBackUnderTheirOriginalName) {
    writeFile(trash + "/notes 2.txt", "x");
    EXPECT_EQ(restore("notes 2.txt", documents, false, "notes.txt"),
              RestoreOutcome::restored(documents + "/notes.txt", RestoreStrategy::rename, "notes.txt"));
}

TEST_F(RestoreExecutorTest, NothingIsOverwritten) {
    writeFile(documents + "/notes.txt", "new notes");
    writeFile(trash + "/notes.txt", "old notes");
    // The suffix goes before the extension, so the file keeps its type.
    EXPECT_EQ(restore("notes.txt", documents).to, documents + "/notes (restored).txt");
    EXPECT_EQ(readText(documents + "/notes.txt"), "new notes");

    // With the plain name, "(restored)" and "(restored 2)" taken, the next try is "(restored 3)":
    // the first suffix has no number and counting starts at 2.
    for (const char* taken : {"a.txt", "a (restored).txt", "a (restored 2).txt"}) writeFile(documents + "/" + taken, "");
    writeFile(trash + "/a.txt", "a");
    EXPECT_EQ(restore("a.txt", documents, true),
              RestoreOutcome::restored(documents + "/a (restored 3).txt", RestoreStrategy::copyVerifyRemove, "a.txt"));

    makeFolder(documents + "/Tool.app");
    // Both folders are empty, and a plain rename would silently replace an empty folder, so this
    // case needs a check of its own.
    makeFolder(trash + "/Tool.app");
    EXPECT_EQ(restore("Tool.app", documents).to, documents + "/Tool (restored).app");
    EXPECT_EQ(readText(documents + "/a (restored 3).txt"), "a");
}

// The project holds a locked file, so the copy must read it and the removal of the source must
// still get past its lock.
TEST_F(RestoreExecutorTest, ACopyKeepsTheTreeAndRemovesTheSourceOnlyAfterwards) {
    makeProject(trash + "/Project");
    EXPECT_EQ(restore("Project", documents, true),
              RestoreOutcome::restored(documents + "/Project", RestoreStrategy::copyVerifyRemove, "Project"));
    expectProject(documents + "/Project");
    EXPECT_EQ(flagsAtPath(documents + "/Project/src/main.cpp"), 0u);  // flags are no attribute to copy
    EXPECT_FALSE(exists(trash + "/Project"));
    // Documents must hold just the project; a leftover staging copy would show up here.
    EXPECT_EQ(entriesOf(documents), std::set<std::string>{"Project"});
}

TEST_F(RestoreExecutorTest, ALinkComesBackAsALinkWithTheSameTarget) {
    for (const bool forceCopy : {false, true}) {
        SCOPED_TRACE(forceCopy);
        const std::string name = forceCopy ? "copied link" : "moved link";
        // The target is relative and leads nowhere, so a restore that resolved it or wrote it anew
        // for the other folder would change the text compared below.
        ASSERT_EQ(::symlink("../elsewhere/ünï", (trash + "/" + name).c_str()), 0);
        EXPECT_EQ(restore(name, documents, forceCopy).kind, RestoreOutcome::Kind::restored);
        EXPECT_EQ(linkTarget(documents + "/" + name), "../elsewhere/ünï");
        EXPECT_FALSE(exists(trash + "/" + name));
    }
}

TEST_F(RestoreExecutorTest, ALockedItemIsUnlockedBeforeItMoves) {
    writeFile(trash + "/locked.txt", "x");
    // A file with these flags cannot be renamed, and a rename would carry flags along. A result of
    // 0 therefore shows that they were cleared, not merely worked around.
    ASSERT_TRUE(setFlagsAtPath(trash + "/locked.txt", FileFlags::UF_IMMUTABLE | FileFlags::UF_APPEND));
    EXPECT_EQ(restore("locked.txt", documents).kind, RestoreOutcome::Kind::restored);
    EXPECT_EQ(flagsAtPath(documents + "/locked.txt"), 0u);
}

TEST_F(RestoreExecutorTest, WhatCannotBeCopiedFaithfullyLeavesTheSourceAndNoStagingCopy) {
    // A pipe has no content to copy, so the whole folder fails, although the plain file beside it
    // could be copied. The copy is forced because a rename would simply move the pipe.
    makeFolder(trash + "/With pipe");
    writeFile(trash + "/With pipe/a", "a");
    ASSERT_EQ(::mkfifo((trash + "/With pipe/pipe").c_str(), 0644), 0);
    EXPECT_EQ(restore("With pipe", documents, true), RestoreOutcome::copyFailed("copy"));
    EXPECT_TRUE(exists(trash + "/With pipe/pipe"));

    makeFolder(trash + "/Deep");
    // One level more than the 512 that a copy still manages in the volume test further down.
    makeNestedFolders(trash + "/Deep", 513);
    EXPECT_EQ(restore("Deep", documents, true), RestoreOutcome::copyFailed("copy"));
    EXPECT_TRUE(exists(trash + "/Deep/d"));
    // One look covers both failures: neither may leave a partial copy behind.
    EXPECT_EQ(entriesOf(documents), std::set<std::string>{});
}

TEST_F(RestoreExecutorTest, ASourceThatCannotBeDeletedAfterTheCopyIsReported) {
    if (const auto reason = systemFlagsUnavailable(base)) GTEST_SKIP() << *reason;
    makeFolder(trash + "/Folder");
    writeFile(trash + "/Folder/pinned", "p");
    // The system flag lets the file be read but not deleted, so the copy succeeds and the removal
    // fails.
    ASSERT_TRUE(setFlagsAtPath(trash + "/Folder/pinned", FileFlags::SF_IMMUTABLE));
    // The outcome gives the path of the finished copy, and the item then exists in both places.
    EXPECT_EQ(restore("Folder", documents, true), RestoreOutcome::sourceRemoveFailed(documents + "/Folder", "Folder"));
    EXPECT_EQ(readText(documents + "/Folder/pinned"), "p");
    EXPECT_TRUE(exists(trash + "/Folder/pinned"));
}

TEST_F(RestoreExecutorTest, UnsafeOrUnusableDestinationsAreRefusedBeforeAnythingIsTouched) {
    writeFile(trash + "/item", "x");
    writeFile(home + "/file", "x");
    makeFolder(trash + "/sub");
    ASSERT_EQ(::symlink(documents.c_str(), (home + "/link").c_str()), 0);
    // The first group is refused by the text or place of the path: system folders, "..", a
    // trailing slash, a relative path, the root, and names that are empty or would leave the
    // folder. Then come places inside the Trash, and last a parent that is missing, a link or a
    // file.
    const struct {
        std::string parent;
        std::string name;
        RestoreRejection rejection;
    } cases[] = {
        {"/usr/bin", "item", RestoreRejection::destinationUntrusted},
        {"/System/Library", "item", RestoreRejection::destinationUntrusted},
        {"/private/var/db/x", "item", RestoreRejection::destinationUntrusted},
        {home + "/../home/Documents", "item", RestoreRejection::destinationUntrusted},
        {documents + "/", "item", RestoreRejection::destinationUntrusted},
        {"Documents", "item", RestoreRejection::destinationUntrusted},
        {"/", "item", RestoreRejection::destinationUntrusted},
        {documents + std::string("\0/x", 3), "item", RestoreRejection::destinationUntrusted},
        {documents, "../file", RestoreRejection::destinationUntrusted},
        {documents, "..", RestoreRejection::destinationUntrusted},
        {documents, "", RestoreRejection::destinationUntrusted},
        {trash, "item", RestoreRejection::restoreIntoTrash},
        {trash + "/sub", "item", RestoreRejection::restoreIntoTrash},
        {home + "/Missing", "item", RestoreRejection::destParentMissing},
        {home + "/link", "item", RestoreRejection::destParentSymlink},
        {home + "/file", "item", RestoreRejection::destParentNotDir},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent + " / " + c.name);
        // The same item serves each case, so a refusal must leave it in place; if one case went
        // through, the next would find the source gone.
        EXPECT_EQ(restore("item", c.parent, false, c.name), RestoreOutcome::rejected(c.rejection));
    }
    // The path resolves to the existing file in home, so the refusal comes from its place outside
    // the Trash and not from a missing source.
    EXPECT_EQ(RestoreExecutor::restore(documents + "/../file", {"file", documents, "file"}, roots, false),
              RestoreOutcome::rejected(RestoreRejection::sourceNotInTrash));
    EXPECT_EQ(restore("gone", documents), RestoreOutcome::sourceGone());
    EXPECT_EQ(entriesOf(trash), (std::set<std::string>{"item", "sub"}));
    EXPECT_EQ(entriesOf(documents), std::set<std::string>{});
}

TEST_F(RestoreExecutorTest, TooManyTakenNamesAreRefused) {
    writeFile(trash + "/a.txt", "x");
    writeFile(documents + "/a.txt", "");
    writeFile(documents + "/a (restored).txt", "");
    // Together with the two files above, 201 names are taken, up to "(restored 200)". The refusal
    // shows that 201 is not tried.
    for (int n = 2; n <= 200; ++n) writeFile(documents + "/a (restored " + std::to_string(n) + ").txt", "");
    EXPECT_EQ(restore("a.txt", documents), RestoreOutcome::rejected(RestoreRejection::noFreeName));
}

// The link sits in the middle of the parent path, so its last part is a real folder:
// Documents/bin/inside is the folder inside the Trash. Such a path is refused as untrusted, while
// a parent that is itself a link has its own rejection.
TEST_F(RestoreExecutorTest, LinksInsideTheOriginalFolderMustNotLeadIntoSystemFoldersOrTheTrash) {
    writeFile(trash + "/item", "x");
    makeFolder(trash + "/inside");
    ASSERT_EQ(::symlink("/usr", (documents + "/system").c_str()), 0);
    ASSERT_EQ(::symlink(trash.c_str(), (documents + "/bin").c_str()), 0);
    for (const std::string& parent : {documents + "/system/share", documents + "/bin/inside"}) {
        SCOPED_TRACE(parent);
        EXPECT_EQ(restore("item", parent), RestoreOutcome::rejected(RestoreRejection::destinationUntrusted));
    }
    EXPECT_TRUE(exists(trash + "/item"));
}

// Another process keeps swapping the original folder with a link to elsewhere; whenever the put back
// goes ahead, the item must land in the folder that was checked, never in the link's target.
TEST_F(RestoreExecutorTest, AFolderSwappedForALinkNeverSendsTheItemIntoTheLinkTarget) {
    const std::string original = documents + "/Project";
    const std::string link = documents + "/Project link";
    const std::string elsewhere = base + "/elsewhere";
    makeFolder(original);
    makeFolder(elsewhere);
    ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
    std::atomic<bool> stop = false;
    // The exchange swaps both names in one step, so the original path is at each moment either the
    // folder or the link and never missing. No ASSERT may return between here and the join,
    // because destroying a thread that is not joined ends the program.
    std::thread swapper([&] {
        while (!stop) ::renameat2(AT_FDCWD, original.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    });
    // The race is a matter of chance, hence many rounds; the loop ends early once an item has
    // landed in the wrong folder.
    for (int round = 0; round < 2000 && entriesOf(elsewhere).empty(); ++round) {
        // A refused item stays in the Trash, so each round needs a new name.
        const std::string name = "notes " + std::to_string(round) + ".txt";
        writeFile(trash + "/" + name, "n");
        // The outcome is ignored on purpose, as both a refusal and a restore are right here; only
        // the place where the item lands counts.
        restore(name, original);
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(entriesOf(elsewhere), std::set<std::string>{});
}

TEST_F(RestoreExecutorTest, AFolderThatIsNotWritableIsRefused) {
    const uid_t user = 65534;
    writeFile(trash + "/item", "x");
    for (const std::string& path : {base, home, trash, trash + "/item", documents})
        ASSERT_EQ(::chown(path.c_str(), user, user), 0);
    // The other user must be able to pass through the base, or the test would fail for a reason
    // other than the mode of Documents.
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(documents.c_str(), 0555), 0);
    // Root would write despite mode 0555, so the restore runs in a child without privileges.
    const int status = runInChild([&] {
        if (!dropPrivilegesTo(user, user)) return childCannotSetUp;
        return restore("item", documents) == RestoreOutcome::rejected(RestoreRejection::destNotWritable) ? 0 : 1;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot drop privileges to uid " << user;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(trash + "/item"));
}

// Another volume: a tmpfs mounted in a private mount namespace of a child process.
class RestoreAcrossVolumesTest : public RestoreExecutorTest {
protected:
    // A skip leaves just this function, not the test that called it, so the call belongs at the
    // end of a test body. The body returns 0 for success, childCannotSetUp to skip, or a number
    // that names the failed check.
    void expectInChild(const std::function<int()>& body) {
        const int status = runInPrivateMountNamespace(body);
        if (status == childCannotSetUp) GTEST_SKIP() << "cannot mount a file system in a private namespace";
        EXPECT_EQ(status, 0);
    }
};

TEST_F(RestoreAcrossVolumesTest, AnItemFromAnotherVolumeIsCopiedCheckedAndThenRemoved) {
    makeProject(trash + "/Project");
    writeFile(trash + "/notes.txt", "from the drive");
    expectInChild([&] {
        if (::mount("tmpfs", documents.c_str(), "tmpfs", 0, nullptr) != 0) return childCannotSetUp;
        // Written after the mount, since a file system mounted on Documents hides what was there
        // before.
        writeFile(documents + "/notes.txt", "already here");
        // Copying is not forced: a rename cannot cross volumes, so the restore has to choose the
        // copy by itself.
        if (restore("notes.txt", documents) !=
            RestoreOutcome::restored(documents + "/notes (restored).txt", RestoreStrategy::copyVerifyRemove, "notes.txt"))
            return 1;
        if (restore("Project", documents) != RestoreOutcome::restored(documents + "/Project", RestoreStrategy::copyVerifyRemove, "Project"))
            return 2;
        expectProject(documents + "/Project");
        // Failed expectations are recorded in the child and would be lost with it, so they are
        // turned into an exit status.
        if (::testing::Test::HasFailure()) return 3;
        const bool clean = entriesOf(documents) == std::set<std::string>{"Project", "notes (restored).txt", "notes.txt"};
        return clean && readText(documents + "/notes (restored).txt") == "from the drive" && entriesOf(trash).empty() ? 0 : 4;
    });
}

// On a memory file system, where flushing 512 folders costs nothing.
TEST_F(RestoreAcrossVolumesTest, ACopyReachesDown512Levels) {
    // The counterpart to the failure at 513 levels: 512 must be copied in full and the source
    // removed.
    makeFolder(trash + "/Deep enough");
    makeNestedFolders(trash + "/Deep enough", 512);
    expectInChild([&] {
        if (::mount("tmpfs", documents.c_str(), "tmpfs", 0, nullptr) != 0) return childCannotSetUp;
        const auto outcome = restore("Deep enough", documents);
        return outcome == RestoreOutcome::restored(documents + "/Deep enough", RestoreStrategy::copyVerifyRemove, "Deep enough") &&
                       !exists(trash + "/Deep enough")
                   ? 0
                   : 1;
    });
}

TEST_F(RestoreAcrossVolumesTest, AnExternalTrashRestoresOnlyOntoItsOwnVolume) {
    const std::string volume = base + "/Volume";
    makeFolder(volume);
    makeFolder(home + "/Library");
    // The folder really exists, so the refusal below cannot come from a missing parent.
    makeFolder(home + "/Library/LaunchAgents");
    expectInChild([&] {
        if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, nullptr) != 0) return childCannotSetUp;
        const std::string volumeTrash = volume + "/.Trashes/0";
        makeFolder(volume + "/.Trashes");
        makeFolder(volumeTrash);
        makeFolder(volume + "/Stuff");
        writeFile(volumeTrash + "/agent.plist", "<plist/>");
        writeFile(volumeTrash + "/doc.txt", "d");
        // The link lies on the volume but leads into home, so the parent path looks local while
        // its target is on another file system.
        if (::symlink((home + "/Library").c_str(), (volume + "/Stuff/lib").c_str()) != 0) return childCannotSetUp;
        const std::vector<TrashLocator::Root> both = {{trash, "/", true}, {volumeTrash, volume, false}};
        const auto escaped = RestoreExecutor::restore(volumeTrash + "/agent.plist",
                                                      {"agent.plist", volume + "/Stuff/lib/LaunchAgents", "agent.plist"},
                                                      both, false);
        if (escaped != RestoreOutcome::rejected(RestoreRejection::destinationUntrusted)) return 1;
        if (exists(home + "/Library/LaunchAgents/agent.plist")) return 2;
        // The same root and folder without the link: the item stays on its volume, and a rename is
        // enough.
        const auto kept = RestoreExecutor::restore(volumeTrash + "/doc.txt", {"doc.txt", volume + "/Stuff", "doc.txt"},
                                                   both, false);
        return kept == RestoreOutcome::restored(volume + "/Stuff/doc.txt", RestoreStrategy::rename, "doc.txt") ? 0 : 3;
    });
}

}  // namespace
}  // namespace corvanta
