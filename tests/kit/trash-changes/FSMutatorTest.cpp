/*
 * Runs FSMutator::deleteItem on real files below a temporary folder and checks the outcomes it
 * returns. The fixture sets up a Trash folder, the one allowed root, beside a Documents folder
 * whose keep.txt shows whether a deletion reached past the Trash. Tests go through the remove
 * helper and, where it matters, look at the disk afterwards, because an outcome alone does not
 * prove what went or stayed. Checks that need another user or a mount run in a child process and
 * hand their verdict back as its exit status.
 */
#include "kit/trash-changes/FSMutator.h"

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/FileFlags.h"
#include "testing/ChildProcess.h"
#include "testing/FileFlagsFixtures.h"
#include "testing/TemporaryFolder.h"
#include "tests/kit/trash-changes/OutcomePrinting.h"
#include "tests/kit/removal/RemovalTestSupport.h"

namespace corvanta {
namespace {

using namespace testsupport;
using Options = FSMutator::DeleteOptions;

constexpr Options plain{};
constexpr Options forced{.force = true};

class FSMutatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resolving the base first keeps links in the temporary path out of the root, so that a
        // path below it is judged by the links a test makes itself.
        base = realPathOf(folder.path());
        trash = base + "/Trash";
        outside = base + "/Documents";
        makeFolder(trash);
        makeFolder(outside);
        writeFile(outside + "/keep.txt", "precious");
    }
    // Immutable and append-only flags stop files from being deleted, so they have to come off
    // while the folder member still exists.
    void TearDown() override { clearFlagsBelow(base); }

    ItemOutcome remove(const std::string& path, Options options = plain, std::optional<std::int64_t> size = {}) {
        return FSMutator::deleteItem(path, size, {trash}, options);
    }

    TemporaryFolder folder;
    std::string base, trash, outside;
};

TEST_F(FSMutatorTest, DeletesFilesWithAwkwardNamesAndReportsTheirSize) {
    // These names would go wrong if they were split, expanded or read as switches on the way to
    // the system call. "..." is an ordinary name and must not be mistaken for "..".
    for (const std::string name : {"plain.txt", "ünïcødé – file", "-rf", "new\nline", " leading space", "*", "a\\b",
                                   ".hidden", "..."}) {
        SCOPED_TRACE(name);
        writeFile(trash + "/" + name, "content");
        // The file holds 7 bytes but 4096 is expected: the outcome repeats the size the caller
        // passed and does not measure the file.
        EXPECT_EQ(remove(trash + "/" + name, plain, 4096), ItemOutcome::deleted(trash + "/" + name, 4096));
        EXPECT_FALSE(exists(trash + "/" + name));
    }
    EXPECT_TRUE(exists(outside + "/keep.txt"));
}

TEST_F(FSMutatorTest, ASizeBelowOneIsReportedAsZero) {
    // No size, 0 and -5 must each come out as 0, so a bad size cannot lower a total.
    for (const std::optional<std::int64_t> size : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{0},
                                                   std::optional<std::int64_t>{-5}}) {
        writeFile(trash + "/f", "x");
        EXPECT_EQ(remove(trash + "/f", plain, size), ItemOutcome::deleted(trash + "/f", 0));
    }
}

TEST_F(FSMutatorTest, ASymbolicLinkIsRemovedAndItsTargetSurvives) {
    ASSERT_EQ(::symlink(outside.c_str(), (trash + "/to folder").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/keep.txt").c_str(), (trash + "/to file").c_str()), 0);
    // The target does not exist, so a removal that resolved the link first would find nothing to
    // delete.
    ASSERT_EQ(::symlink("/nowhere/at/all", (trash + "/dangling").c_str()), 0);
    for (const char* name : {"to folder", "to file", "dangling"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(remove(trash + "/" + name), ItemOutcome::deleted(trash + "/" + name, 0));
        EXPECT_FALSE(exists(trash + "/" + name));
    }
    EXPECT_EQ(readText(outside + "/keep.txt"), "precious");
}

TEST_F(FSMutatorTest, AFolderTreeIsRemovedWithoutFollowingTheLinksInside) {
    const std::string item = trash + "/Project folder";
    makeFolder(item);
    makeFolder(item + "/nested");
    makeFolder(item + "/nested/empty");
    writeFile(item + "/nested/.secret", "s");
    writeFile(item + "/ünï", "u");
    // Following this link would empty Documents, which the check of keep.txt at the end would
    // reveal.
    ASSERT_EQ(::symlink(outside.c_str(), (item + "/nested/escape").c_str()), 0);
    // Opening a pipe for reading normally waits for a writer, so a walk that opened each entry
    // would hang here.
    ASSERT_EQ(::mkfifo((item + "/pipe").c_str(), 0644), 0);
    EXPECT_EQ(remove(item, plain, 100), ItemOutcome::deleted(item, 100));
    EXPECT_FALSE(exists(item));
    EXPECT_EQ(readText(outside + "/keep.txt"), "precious");
}

// Two reasons are told apart. A path that is empty, is "/" or ends in "." or ".." gives
// outsideTrash. The others have a usable last name but resolve to a place that is not below the
// Trash: Trash/sub/../../Documents, for one, ends at Documents. The calls pass force to show that
// it does not loosen this check.
TEST_F(FSMutatorTest, ItemsThatAreNoSafeTargetAreNotTouched) {
    makeFolder(trash + "/sub");
    ASSERT_EQ(::symlink(outside.c_str(), (trash + "/escape").c_str()), 0);
    // This link leads to the parent of the Trash, so Trash/up/Documents starts with the right
    // prefix and still means the outside folder.
    ASSERT_EQ(::symlink(base.c_str(), (trash + "/up").c_str()), 0);
    const struct {
        std::string path;
        SkipReason reason;
    } cases[] = {
        {trash + "/..", SkipReason::outsideTrash},
        {trash + "/sub/..", SkipReason::outsideTrash},
        {trash + "/.", SkipReason::outsideTrash},
        {"", SkipReason::outsideTrash},
        {"/", SkipReason::outsideTrash},
        {trash, SkipReason::notInTrashAfterRealpath},
        {outside + "/keep.txt", SkipReason::notInTrashAfterRealpath},
        {trash + "/escape/keep.txt", SkipReason::notInTrashAfterRealpath},
        {trash + "/up/Documents", SkipReason::notInTrashAfterRealpath},
        {trash + "/sub/../../Documents", SkipReason::notInTrashAfterRealpath},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(remove(path, forced), ItemOutcome::skippedUnsafe(path, reason));
    }
    // The file-system root is never a Trash folder, even when listed as one.
    EXPECT_EQ(FSMutator::deleteItem("/corvanta-absent-item", {}, {"/"}, forced),
              ItemOutcome::skippedUnsafe("/corvanta-absent-item", SkipReason::notInTrashAfterRealpath));
    EXPECT_EQ(readText(outside + "/keep.txt"), "precious");
    // Had "/sub/.." or "/sub/../../Documents" been acted on step by step, this folder could have
    // been lost.
    EXPECT_TRUE(exists(trash + "/sub"));
}

TEST_F(FSMutatorTest, AnItemThatIsAlreadyGoneCountsAsSuch) {
    EXPECT_EQ(remove(trash + "/never there"), ItemOutcome::alreadyGone(trash + "/never there"));
    // A missing parent folder counts as gone too, not as a failure.
    EXPECT_EQ(remove(trash + "/missing folder/item"), ItemOutcome::alreadyGone(trash + "/missing folder/item"));
}

TEST_F(FSMutatorTest, NestingIsRemovedTo512LevelsAndRefusedBeyond) {
    makeFolder(trash + "/deep enough");
    // 512 levels below the item is the deepest nesting that still goes; one more, as below, gives
    // a failure with error number 0 and a fixed note.
    makeNestedFolders(trash + "/deep enough", 512);
    EXPECT_EQ(remove(trash + "/deep enough"), ItemOutcome::deleted(trash + "/deep enough", 0));
    EXPECT_FALSE(exists(trash + "/deep enough"));

    makeFolder(trash + "/too deep");
    makeNestedFolders(trash + "/too deep", 513);
    EXPECT_EQ(remove(trash + "/too deep"),
              ItemOutcome::failed(trash + "/too deep", 0, "directory nested too deep (512)"));
    // The upper two levels must survive the refusal, which shows that the item was not removed
    // from the top.
    EXPECT_TRUE(exists(trash + "/too deep/d/d"));
}

TEST_F(FSMutatorTest, AUserLockedItemNeedsForce) {
    writeFile(trash + "/locked.txt", "x");
    ASSERT_TRUE(setFlagsAtPath(trash + "/locked.txt", FileFlags::UF_IMMUTABLE));
    EXPECT_EQ(remove(trash + "/locked.txt"), ItemOutcome::blocked(trash + "/locked.txt", BlockerKind::userLocked()));
    EXPECT_TRUE(exists(trash + "/locked.txt"));
    // With force the lock does not count as a blocker, and the passed size 7 comes back as for an
    // unlocked file.
    EXPECT_EQ(remove(trash + "/locked.txt", forced, 7), ItemOutcome::deleted(trash + "/locked.txt", 7));
    EXPECT_FALSE(exists(trash + "/locked.txt"));
}

TEST_F(FSMutatorTest, ALockedEntryDeepInsideStopsTheWalkWithoutForce) {
    const std::string item = trash + "/Folder";
    makeFolder(item);
    makeFolder(item + "/a");
    makeFolder(item + "/a/b");
    writeFile(item + "/a/b/locked", "x");
    // The append-only flag counts as a user lock just like the immutable one.
    ASSERT_TRUE(setFlagsAtPath(item + "/a/b/locked", FileFlags::UF_APPEND));
    // The outcome names the item that was asked for, not the entry three levels down that holds
    // the lock.
    EXPECT_EQ(remove(item), ItemOutcome::blocked(item, BlockerKind::userLocked()));
    EXPECT_TRUE(exists(item + "/a/b/locked"));
    EXPECT_EQ(remove(item, forced), ItemOutcome::deleted(item, 0));
    EXPECT_FALSE(exists(item));
}

TEST_F(FSMutatorTest, ALockedFolderIsLiftedWithForce) {
    makeFolder(trash + "/Locked folder");
    writeFile(trash + "/Locked folder/f", "x");
    // An immutable folder refuses changes to its list of entries, so with force its flag has to go
    // before f inside can be unlinked.
    ASSERT_TRUE(setFlagsAtPath(trash + "/Locked folder", FileFlags::UF_IMMUTABLE));
    EXPECT_EQ(remove(trash + "/Locked folder").blocker, BlockerKind::userLocked());
    EXPECT_EQ(remove(trash + "/Locked folder", forced).kind, ItemOutcome::Kind::deleted);
}

TEST_F(FSMutatorTest, SystemFlagsBlockEvenWithForce) {
    // Setting system flags may be impossible where the tests run; the test is then skipped rather
    // than failed.
    if (const auto reason = systemFlagsUnavailable(base)) GTEST_SKIP() << *reason;
    writeFile(trash + "/immutable", "x");
    ASSERT_TRUE(setFlagsAtPath(trash + "/immutable", FileFlags::SF_IMMUTABLE));
    EXPECT_EQ(remove(trash + "/immutable", forced),
              ItemOutcome::blocked(trash + "/immutable", BlockerKind::systemImmutable()));

    makeFolder(trash + "/Folder");
    writeFile(trash + "/Folder/append-only", "x");
    // The entry carries a user lock as well, which force could lift. The system flag has to win,
    // and append-only is reported as systemImmutable too.
    ASSERT_TRUE(setFlagsAtPath(trash + "/Folder/append-only", FileFlags::SF_APPEND | FileFlags::UF_IMMUTABLE));
    EXPECT_EQ(remove(trash + "/Folder", forced),
              ItemOutcome::blocked(trash + "/Folder", BlockerKind::systemImmutable()));
    EXPECT_TRUE(exists(trash + "/immutable"));
    EXPECT_TRUE(exists(trash + "/Folder/append-only"));
}

TEST_F(FSMutatorTest, ADryRunJudgesAndChangesNothing) {
    writeFile(trash + "/file", "x");
    writeFile(trash + "/locked", "x");
    ASSERT_TRUE(setFlagsAtPath(trash + "/locked", FileFlags::UF_IMMUTABLE));
    // A dry run gives the same judgement as a real one: 123 bytes for the free file, a user lock
    // without force, and wouldDelete with it.
    const Options dryRun{.dryRun = true};
    EXPECT_EQ(remove(trash + "/file", dryRun, 123), ItemOutcome::wouldDelete(trash + "/file", 123));
    EXPECT_EQ(remove(trash + "/locked", dryRun).blocker, BlockerKind::userLocked());
    EXPECT_EQ(remove(trash + "/locked", {.force = true, .dryRun = true}), ItemOutcome::wouldDelete(trash + "/locked", 0));
    EXPECT_TRUE(exists(trash + "/file"));
    // The forced dry run above must leave the lock in place, although a real run would have to
    // lift it.
    EXPECT_EQ(flagsAtPath(trash + "/locked"), FileFlags::UF_IMMUTABLE);
}

TEST_F(FSMutatorTest, TheKernelsPermissionsDecideForAnUnprivilegedUser) {
    const uid_t user = 65534;
    makeFolder(trash + "/Read-only");
    writeFile(trash + "/Read-only/inside", "x");
    writeFile(trash + "/top", "x");
    // The unprivileged user owns the whole tree, so the modes set below decide, not foreign
    // ownership.
    for (const std::string& path : {base, trash, trash + "/Read-only", trash + "/Read-only/inside", trash + "/top"})
        ASSERT_EQ(::chown(path.c_str(), user, user), 0);
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((trash + "/Read-only").c_str(), 0555), 0);
    writeFile(trash + "/unreadable", "x");
    ASSERT_EQ(::chown((trash + "/unreadable").c_str(), user, user), 0);
    // Unlinking needs write access to the parent folder, not to the file, so mode 0 must not stop
    // the deletion.
    ASSERT_EQ(::chmod((trash + "/unreadable").c_str(), 0), 0);
    // Root passes permission checks, hence the child that gives up its privileges. Its exit status
    // tells which check failed: 3 for the unreadable file, 1 for the read-only folder, 2 for the
    // top item.
    const int status = runInChild([&] {
        if (!dropPrivilegesTo(user, user)) return childCannotSetUp;
        if (remove(trash + "/unreadable") != ItemOutcome::deleted(trash + "/unreadable", 0)) return 3;
        const auto inside = remove(trash + "/Read-only");
        if (inside != ItemOutcome::blocked(trash + "/Read-only", BlockerKind::permission())) return 1;
        // This has to come after the first two removals, since a Trash without write access would
        // also block the unreadable file.
        if (::chmod(trash.c_str(), 0555) != 0) return childCannotSetUp;
        const auto top = remove(trash + "/top");
        return top == ItemOutcome::blocked(trash + "/top", BlockerKind::permission()) ? 0 : 2;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot drop privileges to uid " << user;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(trash + "/Read-only/inside"));
    EXPECT_TRUE(exists(trash + "/top"));
}

TEST_F(FSMutatorTest, OtherVolumesAreNotTouched) {
    makeFolder(trash + "/Mounted");
    makeFolder(trash + "/Folder");
    makeFolder(trash + "/Folder/volume");
    // Two cases differ: an item that is itself a mount point is skipped as not in the Trash, while
    // a folder with a mount inside is blocked as busy.
    const int status = runInPrivateMountNamespace([&] {
        for (const std::string& point : {trash + "/Mounted", trash + "/Folder/volume"}) {
            if (::mount("tmpfs", point.c_str(), "tmpfs", 0, nullptr) != 0) return childCannotSetUp;
            writeFile(point + "/on volume", "x");
        }
        if (remove(trash + "/Mounted", forced) !=
            ItemOutcome::skippedUnsafe(trash + "/Mounted", SkipReason::notInTrashAfterRealpath))
            return 1;
        if (remove(trash + "/Folder", forced) != ItemOutcome::blocked(trash + "/Folder", BlockerKind::busy())) return 2;
        // The files are looked up in the child, because the mounts are visible only in its own
        // namespace.
        return exists(trash + "/Mounted/on volume") && exists(trash + "/Folder/volume/on volume") ? 0 : 3;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot mount a file system in a private namespace";
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace corvanta
