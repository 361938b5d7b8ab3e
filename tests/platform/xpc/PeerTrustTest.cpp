/*
 * Checks the two sides of trust between client and helper: whether a path can be changed by root
 * alone, whether a peer runs a given executable, and whether a socket's server is root behind a
 * root-owned folder. The fixture creates a root-owned folder and file, so it skips without root.
 * The tests then alter one property at a time and expect a refusal.
 */
#include "platform/xpc/PeerTrust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// No account with this number is needed, since chown accepts bare ids; it just must not be root's.
constexpr uid_t otherUser = 4242;

class PeerTrustTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "ownership checks need root to create root-owned fixtures";
        root_ = folder_.path() + "/trusted";
        ASSERT_EQ(::mkdir(root_.c_str(), 0755), 0);
        // chmod sets the mode exactly, whereas the modes passed to mkdir and open are narrowed by
        // the umask.
        ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
        executable_ = root_ + "/Corvanta";
        UniqueFd file(::open(executable_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0755));
        ASSERT_TRUE(file);
    }

    TemporaryFolder folder_;
    std::string root_;
    std::string executable_;
};

TEST_F(PeerTrustTest, APathIsTrustedOnlyWhenNobodyButRootCanChangeIt) {
    EXPECT_TRUE(isRootControlledPath(executable_, PathKind::regularFile));
    EXPECT_TRUE(isRootControlledPath(root_, PathKind::directory));
    EXPECT_FALSE(isRootControlledPath(executable_, PathKind::directory));
    EXPECT_FALSE(isRootControlledPath(root_, PathKind::regularFile));
    EXPECT_FALSE(isRootControlledPath("relative/path", PathKind::directory));
    // Names the very file accepted above, yet a path with ".." in it is refused.
    EXPECT_FALSE(isRootControlledPath(root_ + "/../trusted/Corvanta", PathKind::regularFile));
    EXPECT_FALSE(isRootControlledPath(root_ + "/missing", PathKind::regularFile));

    ASSERT_EQ(::chmod(executable_.c_str(), 0775), 0);
    EXPECT_FALSE(isRootControlledPath(executable_, PathKind::regularFile)) << "group-writable file";
    // Each change is undone before the next, so that a refusal has one possible cause.
    ASSERT_EQ(::chmod(executable_.c_str(), 0755), 0);

    ASSERT_EQ(::chmod(root_.c_str(), 0757), 0);
    EXPECT_FALSE(isRootControlledPath(executable_, PathKind::regularFile)) << "world-writable folder";
    // In a sticky folder, users can remove or rename only what they own, so a root-owned file
    // inside cannot be swapped. The folder as the target itself is still refused, because others
    // can add files to it.
    ASSERT_EQ(::chmod(root_.c_str(), 01777), 0);
    EXPECT_TRUE(isRootControlledPath(executable_, PathKind::regularFile)) << "sticky shared folder";
    EXPECT_FALSE(isRootControlledPath(root_, PathKind::directory)) << "the folder itself must not be shared";
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);

    ASSERT_EQ(::chown(executable_.c_str(), otherUser, otherUser), 0);
    EXPECT_FALSE(isRootControlledPath(executable_, PathKind::regularFile)) << "owned by a user";
    ASSERT_EQ(::chown(executable_.c_str(), 0, 0), 0);

    // The link is made by root and leads to the accepted file, but a symbolic link on the way is
    // enough for a refusal.
    ASSERT_EQ(::symlink(root_.c_str(), (folder_.path() + "/link").c_str()), 0);
    EXPECT_FALSE(isRootControlledPath(folder_.path() + "/link/Corvanta", PathKind::regularFile));
}

TEST_F(PeerTrustTest, TheHelperAdmitsOnlyAPeerRunningTheTrustedExecutable) {
    char self[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    const std::string ownExecutable(self, static_cast<std::size_t>(length));
    const PeerCredentials me{::getpid(), ::getuid(), ::getgid()};
    if (!isRootControlledPath(ownExecutable, PathKind::regularFile))
        GTEST_SKIP() << "the test executable lies where others could change it: " << ownExecutable;
    EXPECT_TRUE(peerRunsTrustedExecutable(me, ownExecutable));
    // This file passes the path check, so the refusal comes from the peer running something else.
    EXPECT_FALSE(peerRunsTrustedExecutable(me, executable_)) << "another file";
    // The number lies far above the highest process id Linux gives out, 4194304.
    const PeerCredentials gone{0x3FFFFFFF, 0, 0};
    EXPECT_FALSE(peerRunsTrustedExecutable(gone, ownExecutable)) << "a process that does not exist";
}

TEST_F(PeerTrustTest, TheClientTrustsOnlyRootBehindARootFolder) {
    // The socket is never created: the answer depends on the peer's user id and on the folder.
    const std::string socket = root_ + "/helper.sock";
    EXPECT_TRUE(peerIsRootBehindRootFolder({1, 0, 0}, socket));
    EXPECT_FALSE(peerIsRootBehindRootFolder({1, otherUser, 0}, socket));
    ASSERT_EQ(::chmod(root_.c_str(), 0777), 0);
    EXPECT_FALSE(peerIsRootBehindRootFolder({1, 0, 0}, socket));
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    // The mode is back to 0755, so ownership alone causes this refusal: an owner can always change
    // the mode.
    ASSERT_EQ(::chown(root_.c_str(), otherUser, otherUser), 0);
    EXPECT_FALSE(peerIsRootBehindRootFolder({1, 0, 0}, socket));
}

}  // namespace
}  // namespace corvanta
