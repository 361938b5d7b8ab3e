#include "platform/foundation/TrashCan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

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

TEST(MoveItemTest, CopiesAcrossVolumesThenRemovesTheSource) {
    struct stat shm {};
    struct stat tmp {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat("/tmp", &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another volume than /tmp";
    ScopedEnvironment onShm("TMPDIR", "/dev/shm");
    TemporaryFolder source;
    ScopedEnvironment onTmp("TMPDIR", "/tmp");
    TemporaryFolder destination;
    ASSERT_EQ(::mkdir((source.path() + "/Foo.app").c_str(), 0755), 0);
    writeText(source.path() + "/Foo.app/file", "payload");
    ASSERT_EQ(::symlink("file", (source.path() + "/Foo.app/link").c_str()), 0);

    ASSERT_TRUE(moveItem(source.path() + "/Foo.app", destination.path() + "/Foo.app"));
    EXPECT_TRUE(source.entries().empty());
    EXPECT_EQ(readText(destination.path() + "/Foo.app/file"), "payload");
    struct stat info {};
    ASSERT_EQ(::lstat((destination.path() + "/Foo.app/link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

}  // namespace
}  // namespace corvanta
