/*
 * Checks reading and setting lock flags on entries named relative to an open folder. The user
 * flags are kept as a number in an extended attribute, while the system flags use the kernel's own
 * immutable and append attributes. The tests cover both kinds, along with links, unusable
 * attribute values, missing entries and files that can't be read. Some of them need privileges or
 * file system support and are skipped where these can't be had.
 */
#include "platform/foundation/FileFlags.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/foundation/UniqueFd.h"
#include "testing/ChildProcess.h"
#include "testing/FileFlagsFixtures.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

class FileFlagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(folder.path() + "/file").put('x');
        // The tests address these entries through dirFd by bare name, and the link's relative
        // target leads to "file" beside it.
        ASSERT_EQ(::mkdir((folder.path() + "/dir").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("file", (folder.path() + "/link").c_str()), 0);
        dirFd.reset(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(dirFd);
    }
    // Flags left on an entry could keep the temporary folder from being deleted, as an immutable
    // file can't be unlinked.
    void TearDown() override { clearFlagsBelow(folder.path()); }

    std::uint32_t flagsOf(const std::string& name) { return FileFlags::statAt(dirFd.get(), name).value().flags; }

    TemporaryFolder folder;
    UniqueFd dirFd;
};

TEST_F(FileFlagsTest, UserFlagsRoundTripOnFilesAndFolders) {
    for (const char* name : {"file", "dir"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(flagsOf(name), 0u);
        ASSERT_TRUE(FileFlags::setAt(dirFd.get(), name, FileFlags::UF_IMMUTABLE | FileFlags::UF_APPEND));
        EXPECT_EQ(flagsOf(name), FileFlags::userLocks);
        // Setting replaces the whole set instead of adding to it: UF_IMMUTABLE was on and is gone
        // after this call.
        ASSERT_TRUE(FileFlags::setAt(dirFd.get(), name, FileFlags::UF_APPEND));
        EXPECT_EQ(flagsOf(name), FileFlags::UF_APPEND);
        ASSERT_TRUE(FileFlags::setAt(dirFd.get(), name, 0));
        EXPECT_EQ(flagsOf(name), 0u);
    }
}

TEST_F(FileFlagsTest, ASymbolicLinkIsReadAsItselfAndCannotBeLocked) {
    // The target is locked first, so following the link by mistake would show as a flag on it.
    ASSERT_TRUE(FileFlags::setAt(dirFd.get(), "file", FileFlags::UF_IMMUTABLE));
    const auto status = FileFlags::statAt(dirFd.get(), "link").value();
    EXPECT_TRUE(S_ISLNK(status.info.st_mode));
    EXPECT_EQ(status.flags, 0u);
    const auto locked = FileFlags::setAt(dirFd.get(), "link", FileFlags::UF_IMMUTABLE);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().code, EOPNOTSUPP);
    // Asking for no flags on a link succeeds, since there is nothing to store, and it must not
    // clear the lock on the target.
    EXPECT_TRUE(FileFlags::setAt(dirFd.get(), "link", 0));
    EXPECT_EQ(flagsOf("file"), FileFlags::UF_IMMUTABLE);
}

TEST_F(FileFlagsTest, AForeignAttributeValueReadsAsNoFlags) {
    const std::string path = folder.path() + "/file";
    // An empty value, letters, trailing text, a number too large and a negative one must all read
    // as no flags instead of failing or being used in part: "2x" isn't taken as 2.
    for (const std::string value : {"", "x", "2x", "99999999999999", "-2"}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(::setxattr(path.c_str(), FileFlags::userFlagsAttribute, value.data(), value.size(), 0), 0);
        EXPECT_EQ(flagsOf("file"), 0u);
    }
    const std::string extra = "65535";  // bits beyond the user locks are not ours
    ASSERT_EQ(::setxattr(path.c_str(), FileFlags::userFlagsAttribute, extra.data(), extra.size(), 0), 0);
    EXPECT_EQ(flagsOf("file"), FileFlags::userLocks);
}

TEST_F(FileFlagsTest, AMissingEntryIsENOENT) {
    EXPECT_EQ(FileFlags::statAt(dirFd.get(), "absent").error().code, ENOENT);
    EXPECT_EQ(FileFlags::setAt(dirFd.get(), "absent", 0).error().code, ENOENT);
}

TEST_F(FileFlagsTest, AFileItsOwnerCannotReadIsExaminedAsUnlocked) {
    const uid_t user = 65534;
    // The other user needs search permission on the folder to reach the file through dirFd.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown((folder.path() + "/file").c_str(), user, user), 0);
    ASSERT_EQ(::chmod((folder.path() + "/file").c_str(), 0), 0);
    // Root can read a file whatever its mode, so the check runs in a child that has given up its
    // privileges. The result travels back as the exit status, because an assertion failing in the
    // child wouldn't be counted here.
    const int status = runInChild([&] {
        if (!dropPrivilegesTo(user, user)) return childCannotSetUp;
        const auto entry = FileFlags::statAt(dirFd.get(), "file");
        return entry && entry.value().flags == 0 ? 0 : 1;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot drop privileges to uid " << user;
    EXPECT_EQ(status, 0);
}

TEST_F(FileFlagsTest, SystemFlagsAreTheKernelsImmutableAndAppendAttributes) {
    if (const auto reason = systemFlagsUnavailable(folder.path())) GTEST_SKIP() << *reason;
    // The kernel refuses changes to extended attributes on an immutable file, so with both flags
    // the user one has to be stored before the system one takes effect, and clearing has to go the
    // other way round.
    ASSERT_TRUE(FileFlags::setAt(dirFd.get(), "file", FileFlags::SF_IMMUTABLE | FileFlags::UF_IMMUTABLE));
    EXPECT_EQ(flagsOf("file"), FileFlags::SF_IMMUTABLE | FileFlags::UF_IMMUTABLE);
    EXPECT_NE(::unlinkat(dirFd.get(), "file", 0), 0);
    EXPECT_EQ(errno, EPERM);

    ASSERT_TRUE(FileFlags::setAt(dirFd.get(), "dir", FileFlags::SF_APPEND | FileFlags::SF_NOUNLINK));
    // SF_NOUNLINK is accepted but not kept; just SF_APPEND reads back.
    EXPECT_EQ(flagsOf("dir"), FileFlags::SF_APPEND);

    ASSERT_TRUE(FileFlags::setAt(dirFd.get(), "file", 0));
    EXPECT_EQ(flagsOf("file"), 0u);
    // The same call was refused above, so its success shows that the kernel attribute is really
    // gone.
    EXPECT_EQ(::unlinkat(dirFd.get(), "file", 0), 0);
}

}  // namespace
}  // namespace corvanta
