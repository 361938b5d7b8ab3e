/*
 * Checks how items move into the home Trash or a volume's ".Trashes", and how a plain move refuses
 * to replace, copy or follow a link. Most cases work in temporary folders and look at the disk
 * afterwards, since a refusal must also leave the item and its surroundings as they were. Cases
 * that need a second file system mount a tmpfs in a private mount namespace and report back by
 * number. They are skipped where that setup is impossible.
 */
#include "platform/foundation/TrashCan.h"
#include "platform/foundation/VolumeTrashes.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "testing/ChildProcess.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// The stream is a temporary that closes at the end of the statement, so the text is written out
// before the next call moves or reads the file.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// shows that the file is there.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NumberedNameTest, FollowsTheTrashNamingRule) {
    // Number 1 leaves the name alone; from 2 on the number goes before the last extension. The
    // leading dot of ".profile" starts no extension, so its number goes at the end.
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
    // "Notes.txt" and "Notes 2.txt" are both taken by now, so the next free number is 3.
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
    // lstat looks at the link itself, where stat would follow it and report the target's type.
    ASSERT_EQ(::lstat(moved.value().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readText(target), "kept");
    ASSERT_EQ(::stat((home.path() + "/.Trash").c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits together with setuid, setgid and
    // sticky.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(MoveItemToTrashTest, RefusesATrashThatIsALinkOrForeign) {
    TemporaryFolder home;
    TemporaryFolder elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (home.path() + "/.Trash").c_str()), 0);
    writeText(home.path() + "/item", "x");
    EXPECT_FALSE(moveItemToTrash(home.path() + "/item", home.path(), ::getuid()));
    // Had the link been followed, the item would have landed in this folder.
    EXPECT_TRUE(elsewhere.entries().empty());

    ASSERT_EQ(::unlink((home.path() + "/.Trash").c_str()), 0);
    ASSERT_EQ(::mkdir((home.path() + "/.Trash").c_str(), 0700), 0);
    // The folder belongs to the user running the test, so asking on behalf of another id makes it
    // foreign without a change of owner.
    const auto moved = moveItemToTrash(home.path() + "/item", home.path(), ::getuid() + 4242);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, EPERM);
}

// A home folder and a mount point for a second file system, in a folder every user can enter.
struct HomeBesideVolume {
    // Members are initialized in the order they are declared, and the two paths below are built
    // from this folder, so it has to come first.
    TemporaryFolder folder;
    std::string home = folder.path() + "/home";
    std::string volume = folder.path() + "/volume";

    // Makes both, the home owned by `user`; false when the disk refuses.
    bool make(uid_t user) const {
        // The steps stop at the first failure. 0755 on the outer folder lets `user` pass through
        // it, and the home has to exist before its owner can change.
        return ::chmod(folder.path().c_str(), 0755) == 0 && ::mkdir(home.c_str(), 0700) == 0 &&
               ::chown(home.c_str(), user, user) == 0 && ::mkdir(volume.c_str(), 0755) == 0;
    }
};

// A second file system as an ordinary user would meet it: a volume root owned by root, ".Trashes"
// made by the system (01333), the user's own folder inside it still to be created.
TEST(MoveItemToTrashTest, AnOrdinaryUserTrashesIntoTheVolumeTrashOfAnExternalVolumeOnly) {
    const uid_t user = 65534;
    HomeBesideVolume place;
    ASSERT_TRUE(place.make(user));
    const std::string& home = place.home;
    const std::string& volume = place.volume;

    // The number returned tells what happened: childCannotSetUp skips the test, 0 is success, and
    // other values name the check that failed.
    const int status = runInPrivateMountNamespace([&] {
        if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "mode=0755") != 0) return childCannotSetUp;
        const std::string work = volume + "/Work";
        // The mode is set by chmod because the umask can take bits away from a mode given to
        // mkdir.
        if (::mkdir((volume + "/.Trashes").c_str(), 0) != 0 || ::chmod((volume + "/.Trashes").c_str(), 01333) != 0 ||
            ::mkdir(work.c_str(), 0755) != 0 || ::chown(work.c_str(), user, user) != 0)
            return childCannotSetUp;
        // Mounting and changing owners need privileges, so they come first; from here on the calls
        // run as the ordinary user.
        if (!dropPrivilegesTo(user, user)) return childCannotSetUp;
        writeText(work + "/Notes.txt", "mine");

        // Not one of the external volumes: no Trash, and the item stays.
        const auto refused = moveItemToTrash(work + "/Notes.txt", home, user, {});
        // The item lies on the tmpfs and the home on another file system. With no volume listed,
        // the call must end in EXDEV rather than copy the item across.
        if (refused || refused.error().code != EXDEV || readText(work + "/Notes.txt") != "mine") return 1;

        const auto moved = moveItemToTrash(work + "/Notes.txt", home, user, {volume});
        // Adding 10 keeps the errno apart from the codes 1 to 3; EXDEV, 18 on Linux, would show as
        // 28.
        if (!moved) return 10 + moved.error().code;
        const std::string expected = volume + "/.Trashes/" + std::to_string(user) + "/Notes.txt";
        if (moved.value() != expected || readText(expected) != "mine") return 2;
        struct stat info {};
        // The user's own folder did not exist before, so its owner and its mode of 0700 come from
        // the call.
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
        // The temporary folder serves as the home here. It lies outside the tmpfs, so the item has
        // to go to the volume's own Trash.
        if (!moveItemToTrash(volume + "/item", folder.path(), ::getuid(), {volume})) return 1;
        struct stat info {};
        // With the umask of 022, a mode passed to mkdir alone would end up as 01311, so 01333
        // shows that the umask did not narrow the folder.
        if (::stat((volume + "/.Trashes").c_str(), &info) != 0 || (info.st_mode & 07777) != 01333) return 2;
        return 0;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot mount a file system here";
    EXPECT_EQ(status, 0);
}

// Whoever owns a volume's ".Trashes" can rename the folders of other users inside it, so the user
// trashes there only when root or the user itself owns it.
TEST(MoveItemToTrashTest, AVolumeTrashesOwnedByAnotherUserIsNotUsed) {
    const uid_t user = 4242;
    const uid_t stranger = 4243;
    HomeBesideVolume place;
    ASSERT_TRUE(place.make(user));
    const std::string& home = place.home;
    const std::string& volume = place.volume;

    const int status = runInPrivateMountNamespace([&] {
        // Mode 0777 lets the user write the item straight into the volume's root.
        if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "mode=0777") != 0) return childCannotSetUp;
        const std::string trashes = volume + "/.Trashes";
        if (::mkdir(trashes.c_str(), 0) != 0 || ::chmod(trashes.c_str(), 01333) != 0) return childCannotSetUp;
        // Runs one attempt with ".Trashes" owned by `owner`: 0 means it was used, 1 that it was
        // refused as expected, and 90 to 93 that something else went wrong. The attempt has a
        // child of its own because dropped privileges do not come back, and the next round needs
        // them for chown.
        const auto trashAs = [&](uid_t owner) {
            if (::chown(trashes.c_str(), owner, owner) != 0) return -1;
            return runInChild([&] {
                if (!dropPrivilegesTo(user, user)) return 90;
                writeText(volume + "/Notes.txt", "mine");
                const auto moved = moveItemToTrash(volume + "/Notes.txt", home, user, {volume});
                if (moved) return readText(moved.value()) == "mine" ? 0 : 91;
                // The whole failure value is compared, so another error, such as a failed system
                // call, does not pass for this refusal.
                if (moved.error() != TrashFailure{0, true}) return 92;
                // Nothing of it was touched: the item stays and no folder of the user was made.
                struct stat info {};
                if (readText(volume + "/Notes.txt") != "mine" || ::lstat((trashes + "/4242").c_str(), &info) == 0)
                    return 93;
                return 1;
            });
        };
        // The stranger goes first, while no folder "4242" exists. After a round that used the
        // Trash the folder would be there, and the check for an untouched ".Trashes" would return
        // 93.
        const int byStranger = trashAs(stranger);
        const int byRoot = trashAs(0);
        const int byUser = trashAs(user);
        // One decimal digit for each owner: refused, used, used gives 1 * 100 + 0 * 10 + 0 = 100.
        // A refusal for root as well would give 110.
        return byStranger * 100 + byRoot * 10 + byUser;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot mount a file system or switch users here";
    EXPECT_EQ(status, 100) << "refused when a stranger owns it, used when root or the user does";
}

TEST(VolumeTrashesTest, TrustedWhenRootOrTheUserOwnsItOrTheFileSystemHasNoOwners) {
    const long ext4 = 0xEF53;
    const long fat = 0x4d44;
    const long exfat = 0x2011BAB0;
    // The asking user is 501 in each row. Owner 502 is a stranger, turned down on ext4 but
    // accepted on FAT and exFAT, which store no owners.
    const struct {
        uid_t owner;
        long type;
        bool trusted;
    } cases[] = {
        {0, ext4, true}, {501, ext4, true}, {502, ext4, false}, {502, fat, true}, {502, exfat, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTrustedVolumeTrashes(c.owner, c.type, 501), c.trusted) << c.owner << " " << c.type;
}

TEST(MoveItemToTrashTest, MissingItemFails) {
    TemporaryFolder home;
    EXPECT_EQ(moveItemToTrash(home.path() + "/gone", home.path(), ::getuid()).error().code, ENOENT);
}

TEST(MoveItemToTrashTest, RefusesPathsThatAreNotAbsoluteAndMovesNothing) {
    TemporaryFolder home;
    TemporaryFolder workingFolder;
    // With a real "item" in the working folder, the relative names point at a file that exists, so
    // the refusal answers the form of the path and not a missing file.
    writeText(workingFolder.path() + "/item", "kept");
    // The working directory belongs to the whole process, so it is put back before the temporary
    // folder goes away and other tests run.
    const std::filesystem::path before = std::filesystem::current_path();
    ASSERT_EQ(::chdir(workingFolder.path().c_str()), 0);
    for (const char* path : {"", ".", "item", "./item", "../"}) {
        const auto moved = moveItemToTrash(path, home.path(), ::getuid(), {});
        ASSERT_FALSE(moved) << "'" << path << "'";
        EXPECT_EQ(moved.error().code, EINVAL) << "'" << path << "'";
        EXPECT_FALSE(moveItem(path, home.path() + "/moved")) << "'" << path << "'";
    }
    EXPECT_FALSE(moveItem(workingFolder.path() + "/item", "moved"));
    std::filesystem::current_path(before);
    EXPECT_EQ(readText(workingFolder.path() + "/item"), "kept");
    struct stat trash {};
    // A refused path must not even create the Trash.
    EXPECT_NE(::lstat((home.path() + "/.Trash").c_str(), &trash), 0);
}

TEST(MoveItemTest, RefusesAnExistingDestination) {
    TemporaryFolder folder;
    writeText(folder.path() + "/a", "a");
    writeText(folder.path() + "/b", "b");
    // A plain rename would replace "b" silently; here the move has to fail and leave its text
    // alone.
    EXPECT_EQ(moveItem(folder.path() + "/a", folder.path() + "/b").error().code, EEXIST);
    EXPECT_EQ(readText(folder.path() + "/b"), "b");
}

TEST(MoveItemTest, LeavesTheItemUntouchedAcrossFileSystems) {
    struct stat shm {};
    struct stat tmp {};
    // Two paths are on different file systems when their device numbers differ; otherwise the move
    // would simply succeed.
    if (::stat("/dev/shm", &shm) != 0 || ::stat("/tmp", &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system than /tmp";
    // TMPDIR changes between the two folders, so each has to be created while the variable names
    // the file system meant for it.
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
    // An empty destination shows that no partial copy was left behind.
    EXPECT_TRUE(destination.entries().empty());
}

TEST(MoveItemTest, RefusesADestinationFolderThatIsALink) {
    TemporaryFolder home;
    TemporaryFolder elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (home.path() + "/.Trash").c_str()), 0);
    writeText(home.path() + "/item", "x");
    // rename follows a link in the parent path, so the destination's folder has to be checked for
    // the item to stay out of `elsewhere`.
    EXPECT_FALSE(moveItem(home.path() + "/item", home.path() + "/.Trash/item"));
    EXPECT_EQ(readText(home.path() + "/item"), "x");
    EXPECT_TRUE(elsewhere.entries().empty());
}

}  // namespace
}  // namespace corvanta
