#include "platform/foundation/TrashCan.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "testing/ChildProcess.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NumberedNameTest, FollowsTheTrashNamingRule) {
    const struct {
        const char* name;
        unsigned long n;
        const char* expected;
    } cases[] = {
        {"Foo.app", 1, "Foo.app"},         {"Foo.app", 2, "Foo 2.app"},
        {"archive.tar.gz", 2, "archive.tar 2.gz"}, {"README", 3, "README 3"},
        {".profile", 2, ".profile 2"},     {"Notes.txt", 4, "Notes 4.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberedName(c.name, c.n), c.expected) << c.name << " " << c.n;
}

TEST(MoveItemToTrashTest, ReservesFreeNamesAndNeverReplaces) {
    TemporaryFolder home;
    const std::string trash = home.path() + "/.Trash";
    ASSERT_EQ(::mkdir(trash.c_str(), 0700), 0);
    writeText(trash + "/Notes.txt", "already trashed");

    const std::string item = home.path() + "/Notes.txt";
    writeText(item, "mine");
    const auto first = moveItemToTrash(item, home.path(), ::getuid());
    ASSERT_TRUE(first);
    EXPECT_EQ(first.value(), trash + "/Notes 2.txt");
    EXPECT_EQ(readText(trash + "/Notes.txt"), "already trashed");
    EXPECT_EQ(readText(first.value()), "mine");

    writeText(item, "again");
    EXPECT_EQ(moveItemToTrash(item, home.path(), ::getuid()).value(), trash + "/Notes 3.txt");
}

TEST(MoveItemToTrashTest, MovesALinkItselfAndCreatesTheTrash) {
    TemporaryFolder home;
    const std::string target = home.path() + "/target";
    writeText(target, "kept");
    ASSERT_EQ(::symlink(target.c_str(), (home.path() + "/link").c_str()), 0);
    const auto moved = moveItemToTrash(home.path() + "/link", home.path(), ::getuid());
    ASSERT_TRUE(moved);
    struct stat info {};
    ASSERT_EQ(::lstat(moved.value().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readText(target), "kept");
    ASSERT_EQ(::stat((home.path() + "/.Trash").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(MoveItemToTrashTest, RefusesATrashThatIsALinkOrForeign) {
    TemporaryFolder home;
    TemporaryFolder elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (home.path() + "/.Trash").c_str()), 0);
    writeText(home.path() + "/item", "x");
    EXPECT_FALSE(moveItemToTrash(home.path() + "/item", home.path(), ::getuid()));
    EXPECT_TRUE(elsewhere.entries().empty());

    ASSERT_EQ(::unlink((home.path() + "/.Trash").c_str()), 0);
    ASSERT_EQ(::mkdir((home.path() + "/.Trash").c_str(), 0700), 0);
    const auto moved = moveItemToTrash(home.path() + "/item", home.path(), ::getuid() + 4242);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, EPERM);
}

// A second file system as an ordinary user would meet it: a volume root owned by root, ".Trashes"
// made by the system (01333), the user's own folder inside it still to be created.
TEST(MoveItemToTrashTest, AnOrdinaryUserTrashesIntoTheVolumeTrashOfAnExternalVolumeOnly) {
    const uid_t user = 65534;
    TemporaryFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const std::string home = folder.path() + "/home";
    const std::string volume = folder.path() + "/volume";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::chown(home.c_str(), user, user), 0);
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);

    const int status = runInPrivateMountNamespace([&] {
        if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "mode=0755") != 0) return childCannotSetUp;
        const std::string work = volume + "/Work";
        if (::mkdir((volume + "/.Trashes").c_str(), 0) != 0 || ::chmod((volume + "/.Trashes").c_str(), 01333) != 0 ||
            ::mkdir(work.c_str(), 0755) != 0 || ::chown(work.c_str(), user, user) != 0)
            return childCannotSetUp;
        if (!dropPrivilegesTo(user, user)) return childCannotSetUp;
        writeText(work + "/Notes.txt", "mine");

        // Not one of the external volumes: no Trash, and the item stays.
        const auto refused = moveItemToTrash(work + "/Notes.txt", home, user, {});
        if (refused || refused.error().code != EXDEV || readText(work + "/Notes.txt") != "mine") return 1;

        const auto moved = moveItemToTrash(work + "/Notes.txt", home, user, {volume});
        if (!moved) return 10 + moved.error().code;
        const std::string expected = volume + "/.Trashes/" + std::to_string(user) + "/Notes.txt";
        if (moved.value() != expected || readText(expected) != "mine") return 2;
        struct stat info {};
        if (::stat((volume + "/.Trashes/" + std::to_string(user)).c_str(), &info) != 0 || info.st_uid != user ||
            (info.st_mode & 07777) != 0700)
            return 3;
        return 0;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot mount a file system or drop privileges here";
    EXPECT_EQ(status, 0);
}

TEST(MoveItemToTrashTest, MakesTheVolumeTrashesFolderOpenToEveryUser) {
    TemporaryFolder folder;
    const std::string volume = folder.path() + "/volume";
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    const int status = runInPrivateMountNamespace([&] {
        if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "mode=0755") != 0) return childCannotSetUp;
        ::umask(022);
        writeText(volume + "/item", "x");
        if (!moveItemToTrash(volume + "/item", folder.path(), ::getuid(), {volume})) return 1;
        struct stat info {};
        if (::stat((volume + "/.Trashes").c_str(), &info) != 0 || (info.st_mode & 07777) != 01333) return 2;
        return 0;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot mount a file system here";
    EXPECT_EQ(status, 0);
}

TEST(MoveItemToTrashTest, MissingItemFails) {
    TemporaryFolder home;
    EXPECT_EQ(moveItemToTrash(home.path() + "/gone", home.path(), ::getuid()).error().code, ENOENT);
}

TEST(MoveItemTest, RefusesAnExistingDestination) {
    TemporaryFolder folder;
    writeText(folder.path() + "/a", "a");
    writeText(folder.path() + "/b", "b");
    EXPECT_EQ(moveItem(folder.path() + "/a", folder.path() + "/b").error().code, EEXIST);
    EXPECT_EQ(readText(folder.path() + "/b"), "b");
}

TEST(MoveItemTest, LeavesTheItemUntouchedAcrossFileSystems) {
    struct stat shm {};
    struct stat tmp {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat("/tmp", &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system than /tmp";
    ScopedEnvironment onShm("TMPDIR", "/dev/shm");
    TemporaryFolder source;
    ScopedEnvironment onTmp("TMPDIR", "/tmp");
    TemporaryFolder destination;
    ASSERT_EQ(::mkdir((source.path() + "/Foo.app").c_str(), 0755), 0);
    writeText(source.path() + "/Foo.app/file", "payload");

    const auto moved = moveItem(source.path() + "/Foo.app", destination.path() + "/Foo.app");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, EXDEV);
    EXPECT_EQ(readText(source.path() + "/Foo.app/file"), "payload");
    EXPECT_TRUE(destination.entries().empty());
}

TEST(MoveItemTest, RefusesADestinationFolderThatIsALink) {
    TemporaryFolder home;
    TemporaryFolder elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (home.path() + "/.Trash").c_str()), 0);
    writeText(home.path() + "/item", "x");
    EXPECT_FALSE(moveItem(home.path() + "/item", home.path() + "/.Trash/item"));
    EXPECT_EQ(readText(home.path() + "/item"), "x");
    EXPECT_TRUE(elsewhere.entries().empty());
}

}  // namespace
}  // namespace corvanta
