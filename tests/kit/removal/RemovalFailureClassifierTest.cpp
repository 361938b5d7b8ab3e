/*
 * Checks how a failed removal is explained: context() gathers facts about the item from the disk,
 * and reason() turns those facts into one reason, the first rule that applies winning. The rules
 * and the protected-path test are fed plain values through tables. The later tests build real
 * files, links and permission bits, and the last one asks its questions from a child process
 * without root's rights, because root passes write checks that stop an ordinary user.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "kit/removal/RemovalFailureClassifier.h"
#include "testing/ChildProcess.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using Context = RemovalFailureContext;

// Fields left out of a case keep their defaults. The two unwritable items in a writable parent
// differ only in isDirectory: moving a file changes just the folders around it, while moving a
// folder to another parent also rewrites its own ".." entry and so needs write access to the
// folder itself.
TEST(RemovalFailureClassifierTest, FirstApplicableRuleGivesTheReason) {
    const struct {
        const char* label;
        Context context;
        RemovalFailureReason expected;
    } cases[] = {
        {"missing beats everything", {.itemExists = false, .underProtectedUserLocation = true},
         RemovalFailureReason::itemMissing},
        {"protected whatever the write tests say",
         {.itemExists = true, .parentWritable = true, .itemWritable = true, .underProtectedUserLocation = true},
         RemovalFailureReason::fullDiskAccess},
        {"parent not writable", {.itemExists = true, .parentWritable = false, .itemWritable = true},
         RemovalFailureReason::needsAdministrator},
        {"folder not writable", {.itemExists = true, .parentWritable = true, .itemWritable = false, .isDirectory = true},
         RemovalFailureReason::needsAdministrator},
        {"file not writable in a writable folder", {.itemExists = true, .parentWritable = true, .itemWritable = false},
         RemovalFailureReason::other},
        {"everything writable",
         {.itemExists = true, .parentWritable = true, .itemWritable = true, .isDirectory = true},
         RemovalFailureReason::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RemovalFailureClassifier::reason(c.context), c.expected);
    }
}

// A prefix test on the text would take Containers2 for Containers and Mailboxes for Mail. Dot
// segments are resolved before comparing, so Caches/../Containers/x is protected and
// Containers/../Caches/x is not. A home ending in a slash, or being "/" itself, must work too.
TEST(RemovalFailureClassifierTest, ProtectedLocationsAreWholeComponentsBelowTheHome) {
    const struct {
        const char* item;
        const char* home;
        bool expected;
    } cases[] = {
        {"/Users/me/Library/Containers", "/Users/me", true},
        {"/Users/me/Library/Containers/com.example.App/Data", "/Users/me", true},
        {"/Users/me/Library/Containers2/com.example.App", "/Users/me", false},
        {"/Users/me/Library/Mailboxes", "/Users/me", false},
        {"/Users/me/Library/Mail/V10", "/Users/me", true},
        {"/Users/me/Library/Group Containers/group.example", "/Users/me/", true},
        {"/Users/me/Library/Application Support/com.apple.TCC/TCC.db", "/Users/me", true},
        {"/Users/me/Library/Application Support/com.example", "/Users/me", false},
        {"/Users/me/Library/Metadata/CoreSpotlight/index", "/Users/me", true},
        {"/Users/me/Library/Caches/../Containers/x", "/Users/me", true},
        {"/Users/me/Library/Containers/../Caches/x", "/Users/me", false},
        {"/Users/other/Library/Containers/x", "/Users/me", false},
        {"/Library/Containers/x", "/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(RemovalFailureClassifier::isUnderProtectedUserLocation(FileURL::file(c.item), FileURL::directory(c.home)),
                  c.expected);
    }
}

TEST(RemovalFailureClassifierTest, ContextLooksAtTheItemItself) {
    TemporaryFolder home;
    // context() takes no home argument, so HOME must point here before the first call; otherwise
    // the Containers file below would not count as protected.
    ScopedEnvironment homeVariable("HOME", home.path());
    fixture::writeFile(home.path() + "/Library/Caches/file", "x");
    fixture::makeFolder(home.path() + "/Library/Caches/folder");
    fixture::makeSymlink(home.path() + "/Library/Caches/dangling", home.path() + "/nowhere");
    fixture::makeSymlink(home.path() + "/Library/Caches/folder-link", home.path() + "/Library/Caches/folder");
    fixture::writeFile(home.path() + "/Library/Containers/com.example/file", "x");

    const auto context = [&](const std::string& relative) {
        return RemovalFailureClassifier::context(FileURL::file(home.path() + "/" + relative));
    };
    // The whole Context is compared, so the omitted underProtectedUserLocation is checked as well
    // and must be false.
    EXPECT_EQ(context("Library/Caches/file"),
              (Context{.itemExists = true, .parentWritable = true, .itemWritable = true, .isDirectory = false}));
    EXPECT_EQ(context("Library/Caches/folder"),
              (Context{.itemExists = true, .parentWritable = true, .itemWritable = true, .isDirectory = true}));
    // The link's target does not exist, yet the link can still be removed; following links here
    // would report it missing. For the same reason a link to a folder is not a directory.
    EXPECT_TRUE(context("Library/Caches/dangling").itemExists);
    EXPECT_FALSE(context("Library/Caches/folder-link").isDirectory);
    EXPECT_FALSE(context("Library/Caches/missing").itemExists);
    EXPECT_TRUE(context("Library/Containers/com.example/file").underProtectedUserLocation);
    EXPECT_EQ(RemovalFailureClassifier::reason(context("Library/Caches/missing")), RemovalFailureReason::itemMissing);
}

TEST(RemovalFailureClassifierTest, WriteTestsAreThoseOfTheCallingUser) {
    TemporaryFolder folder;
    // The child runs under another uid and needs search permission here to reach the files.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    fixture::writeFile(folder.path() + "/closed/file", "x");
    fixture::writeFile(folder.path() + "/open/file", "x");
    fixture::makeFolder(folder.path() + "/open/folder");
    // The modes are tightened after the files are written, since an ordinary user could not create
    // a file in a folder of mode 0555.
    ASSERT_EQ(::chmod((folder.path() + "/closed").c_str(), 0555), 0);
    ASSERT_EQ(::chmod((folder.path() + "/open").c_str(), 0777), 0);
    ASSERT_EQ(::chmod((folder.path() + "/open/file").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((folder.path() + "/open/folder").c_str(), 0555), 0);

    const int status = runInChild([&] {
        if (!dropPrivilegesTo(65534, 65534)) return childCannotSetUp;
        const auto reasonOf = [&](const std::string& relative) {
            return RemovalFailureClassifier::reason(RemovalFailureClassifier::context(FileURL::file(folder.path() + "/" + relative)));
        };
        // A failed expectation in the child would not reach the parent's test result, so the
        // outcome travels as a bit mask in the exit status: 5, being 1 + 4, means that open/file
        // and closed/file got the wrong reason.
        int faults = 0;
        if (reasonOf("open/file") != RemovalFailureReason::other) faults |= 1;
        if (reasonOf("open/folder") != RemovalFailureReason::needsAdministrator) faults |= 2;
        if (reasonOf("closed/file") != RemovalFailureReason::needsAdministrator) faults |= 4;
        return faults;
    });
    // Changing to another uid takes root, so an ordinary user's run skips instead of failing.
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot drop privileges to uid 65534 here";
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace corvanta
