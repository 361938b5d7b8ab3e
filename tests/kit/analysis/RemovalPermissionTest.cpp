/*
 * Checks when removing an item needs an administrator, for a user without privileges. The test has
 * to run as root, because it creates folders with different owners, and then asks
 * RemovalPermission in a child process that has given up root. The answer comes back through the
 * child's exit status.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "kit/analysis/RemovalPermission.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

constexpr uid_t unprivilegedId = 65534;

// Answers the question as an unprivileged user in a forked child, since root may write anywhere.
std::optional<bool> requiresAdministratorAsUser(const std::string& path) {
    // The child reports 0 for no, 1 for yes and 2 if it could not change its identity.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first: once setuid has given up root, setgid would no longer be
        // allowed. _exit ends the child without running the test program's exit handlers or
        // destructors, which would otherwise remove the shared folder.
        if (::setgid(unprivilegedId) != 0 || ::setuid(unprivilegedId) != 0) ::_exit(2);
        ::_exit(RemovalPermission::requiresAdministrator(FileURL::file(path)) ? 1 : 0);
    }
    int status = 0;
    // A failed fork, a child ended by a signal and exit status 2 all give no answer. Compared with
    // an expected bool, that fails the case whichever value was expected.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

TEST(RemovalPermissionTest, NeedsAdministratorWhenTheParentOrTheFolderItselfIsNotWritable) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to prepare folders owned by another user";
    TemporaryFolder folder;
    const std::string root = folder.path();
    // The child must be able to pass through this folder to reach the items inside it.
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    const std::string writable = root + "/writable";
    const std::string locked = root + "/locked";
    ASSERT_EQ(::mkdir(writable.c_str(), 0755), 0);
    ASSERT_EQ(::chown(writable.c_str(), unprivilegedId, unprivilegedId), 0);
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    std::ofstream(locked + "/settings.plist") << "x";
    std::ofstream(writable + "/read-only.plist") << "x";
    // Removing a file is decided by its parent folder, so a read-only file owned by root is still
    // removable here. The folder below is different: its own write permission matters as well.
    ASSERT_EQ(::chmod((writable + "/read-only.plist").c_str(), 0444), 0);
    ASSERT_EQ(::mkdir((writable + "/read-only folder").c_str(), 0555), 0);
    ASSERT_EQ(::mkdir((writable + "/own folder").c_str(), 0755), 0);
    ASSERT_EQ(::chown((writable + "/own folder").c_str(), unprivilegedId, unprivilegedId), 0);
    ASSERT_EQ(::symlink("/nonexistent/target", (writable + "/dangling").c_str()), 0);

    struct Case {
        std::string path;
        bool expected;
    };
    // Missing items and dangling links in a writable folder need no administrator, and a link is
    // not judged by its target.
    for (const Case& c : std::vector<Case>{{writable + "/missing", false},
                                           {writable + "/dangling", false},
                                           {locked + "/settings.plist", true},
                                           {writable + "/read-only.plist", false},
                                           {writable + "/read-only folder", true},
                                           {writable + "/own folder", false}}) {
        EXPECT_EQ(requiresAdministratorAsUser(c.path), c.expected) << c.path;
    }
}

}  // namespace
}  // namespace corvanta
