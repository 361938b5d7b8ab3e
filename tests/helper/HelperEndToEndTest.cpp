#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/FileFlags.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/xpc/HelperSocketPath.h"
#include "testing/ChildProcess.h"
#include "testing/FileFlagsFixtures.h"
#include "tests/helper/PrivateRoot.h"
#include "tests/helper/RootFixtures.h"

namespace corvanta {
namespace {

const std::string trash = std::string(tester.home) + "/.Trash";

XpcRequest request(const char* selector, std::vector<std::string> items, bool force = false) {
    return {selector, std::move(items), force};
}

std::string ownership(const std::string& path) { return path + " owned by " + std::to_string(ownerOf(path)); }

#define SKIP_WHEN_UNAVAILABLE(run) \
    if ((run).skipReason) GTEST_SKIP() << *(run).skipReason

TEST(HelperEndToEnd, AUserClientMovesReclaimsAndDeletesThroughTheInstalledHelper) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> lines;
        const auto note = [&](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
        makeBundle("/Applications/Example.app", 0);
        makeBundle("/Applications/Utilities/Tool.app", 0);
        makeFolderOwned(trash, tester.uid, 0700);
        makeFolderOwned(trash + "/Example.app", tester.uid);
        for (const char* receipt : {"com.example.pkg.bom", "com.example.pkg.plist", "com.example.half.bom"})
            makeFileOwned(std::string("/var/db/receipts/") + receipt, 0);
        makeFileOwned(trash + "/com.example.pkg.plist", tester.uid);
        makeFolderOwned(trash + "/Old Stuff", 0);
        makeFolderOwned(trash + "/Old Stuff/inner", 0);
        makeFileOwned(trash + "/Old Stuff/inner/file", 0);
        makeFileOwned(trash + "/junk.txt", 0);
        makeFileOwned(trash + "/locked.txt", 0);
        setFlagsAtPath(trash + "/locked.txt", FileFlags::UF_IMMUTABLE);

        RunningHelper helper;
        if (!helper.running()) return std::vector<std::string>{"the helper did not start"};
        note(describeResults(askHelper(tester.uid, tester.gid,
                                       request("moveAppBundlesToTrash:withReply:",
                                               {"/Applications/Example.app", "/Applications/Utilities/Tool.app"}))));
        for (const char* part : {"", "/Contents", "/Contents/Info.plist", "/Contents/MacOS/Example", "/Contents/Link",
                                 "/Contents/Resources/pair-a"})
            note({ownership(trash + "/Example 2.app" + part)});
        note({"left in /Applications: " + std::to_string(entriesOf("/Applications").size())});

        note(describeResults(askHelper(tester.uid, tester.gid,
                                       request("moveReceiptsToTrash:withReply:",
                                               {"com.example.pkg", "com.example.half", "com.example.none"}))));
        note({ownership(trash + "/com.example.pkg 2.plist")});

        note(describeResults(askHelper(tester.uid, tester.gid, request("reclaimTrashItems:withReply:", {"Old Stuff"}))));
        note({ownership(trash + "/Old Stuff/inner/file")});

        note(describeResults(askHelper(tester.uid, tester.gid,
                                       request("deleteTrashItems:force:withReply:", {"junk.txt", "locked.txt"}))));
        note(describeResults(askHelper(tester.uid, tester.gid,
                                       request("deleteTrashItems:force:withReply:", {"locked.txt"}, true))));
        note({"junk.txt there: " + std::to_string(exists(trash + "/junk.txt")),
              "locked.txt there: " + std::to_string(exists(trash + "/locked.txt"))});
        return lines;
    });
    SKIP_WHEN_UNAVAILABLE(run);
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "/Applications/Example.app -> " + trash + "/Example 2.app",
        "/Applications/Utilities/Tool.app -> " + trash + "/Tool.app",
        trash + "/Example 2.app owned by 4242",
        trash + "/Example 2.app/Contents owned by 4242",
        trash + "/Example 2.app/Contents/Info.plist owned by 4242",
        trash + "/Example 2.app/Contents/MacOS/Example owned by 4242",
        trash + "/Example 2.app/Contents/Link owned by 0",
        trash + "/Example 2.app/Contents/Resources/pair-a owned by 0",
        "left in /Applications: 2",
        "/var/db/receipts/com.example.pkg.bom -> " + trash + "/com.example.pkg.bom",
        "/var/db/receipts/com.example.pkg.plist -> " + trash + "/com.example.pkg 2.plist",
        "/var/db/receipts/com.example.half.bom -> " + trash + "/com.example.half.bom",
        trash + "/com.example.pkg 2.plist owned by 4242",
        "Old Stuff -> " + trash + "/Old Stuff",
        trash + "/Old Stuff/inner/file owned by 4242",
        "junk.txt -> (deleted)",
        "locked.txt -> The item is locked. Turn on Force Empty to remove it.",
        "locked.txt -> (deleted)",
        "junk.txt there: 0",
        "locked.txt there: 0",
    }));
}

TEST(HelperEndToEnd, RootCallersAndForeignProgramsAreTurnedAwayWhileOthersAreServed) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> lines;
        makeBundle("/Applications/Example.app", 0);
        RunningHelper helper;
        if (!helper.running()) return std::vector<std::string>{"the helper did not start"};
        const auto asRoot = describeResults(
            askHelper(0, 0, request("moveAppBundlesToTrash:withReply:", {"/Applications/Example.app"})));
        lines.insert(lines.end(), asRoot.begin(), asRoot.end());
        lines.push_back("root asks the version: " + askHelper(0, 0, request("helperVersionWithReply:", {})));
        const int foreign = runInChild([] {
            if (!dropPrivilegesTo(tester.uid, tester.gid)) return 5;
            char* const argv[] = {const_cast<char*>(privateForeignPeerExecutable), const_cast<char*>(helperSocketPath),
                                  nullptr};
            ::execv(privateForeignPeerExecutable, argv);
            return 6;
        });
        lines.push_back("foreign peer status: " + std::to_string(foreign));
        lines.push_back("user asks the version: " + askHelper(tester.uid, tester.gid, request("helperVersionWithReply:", {})));
        lines.push_back("unknown selector: " + askHelper(tester.uid, tester.gid, request("eraseEverything:", {})));
        lines.push_back("Example.app still there: " + std::to_string(exists("/Applications/Example.app")));
        return lines;
    });
    SKIP_WHEN_UNAVAILABLE(run);
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "/Applications/Example.app -> Refused: request is not from a user session.",
        "root asks the version: 4",
        "foreign peer status: 3",
        "user asks the version: 4",
        "unknown selector: closed",
        "Example.app still there: 1",
    }));
}

TEST(HelperEndToEnd, OversizedBatchesAreAnsweredWithTheBatchSentencesAndTouchNothing) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> apps;
        for (int i = 0; i < 65; ++i) {
            apps.push_back("/Applications/App " + std::to_string(i) + ".app");
            makeBundle(apps.back(), 0);
        }
        std::vector<std::string> identifiers;
        for (int i = 0; i < 129; ++i) {
            identifiers.push_back("com.example.r" + std::to_string(i));
            makeFileOwned("/var/db/receipts/" + identifiers.back() + ".bom", 0);
        }
        makeFolderOwned(trash, tester.uid, 0700);
        RunningHelper helper;
        if (!helper.running()) return std::vector<std::string>{"the helper did not start"};
        std::vector<std::string> lines;
        const auto appResults = describeResults(
            askHelper(tester.uid, tester.gid, request("moveAppBundlesToTrash:withReply:", apps)));
        const auto receiptResults = describeResults(
            askHelper(tester.uid, tester.gid, request("moveReceiptsToTrash:withReply:", identifiers)));
        lines.push_back("app results: " + std::to_string(appResults.size()));
        lines.push_back("first: " + appResults.front());
        lines.push_back("last: " + appResults.back());
        lines.push_back("receipt results: " + std::to_string(receiptResults.size()));
        lines.push_back("first: " + receiptResults.front());
        lines.push_back("last: " + receiptResults.back());
        lines.push_back("applications left: " + std::to_string(entriesOf("/Applications").size()));
        lines.push_back("receipts left: " + std::to_string(entriesOf("/var/db/receipts").size()));
        lines.push_back("Trash entries: " + std::to_string(entriesOf(trash).size()));
        return lines;
    });
    SKIP_WHEN_UNAVAILABLE(run);
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "app results: 65",
        "first: /Applications/App 0.app -> Too many items in one request.",
        "last: /Applications/App 64.app -> Too many items in one request.",
        "receipt results: 258",
        "first: /var/db/receipts/com.example.r0.bom -> Too many receipts in one request.",
        "last: /var/db/receipts/com.example.r128.plist -> Too many receipts in one request.",
        "applications left: 67",  // with Utilities and the installed application
        "receipts left: 129",
        "Trash entries: 0",
    }));
}

// Starts the built helper in a child (as `user` unless it is root) and returns its exit status and
// what it wrote to standard error.
std::pair<int, std::string> startHelper(uid_t uid, gid_t gid) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {-1, "pipe failed"};
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    const int status = runInChild([&] {
        if (::dup2(writeEnd.get(), STDERR_FILENO) != STDERR_FILENO) return 90;
        if (uid != 0 && !dropPrivilegesTo(uid, gid)) return 90;
        ::unsetenv("LISTEN_PID");
        ::unsetenv("LISTEN_FDS");
        char* const argv[] = {const_cast<char*>(CORVANTA_HELPER_EXECUTABLE), nullptr};
        ::execv(CORVANTA_HELPER_EXECUTABLE, argv);
        return 91;
    });
    writeEnd.reset();
    std::string printed;
    char buffer[256];
    for (ssize_t n; (n = ::read(readEnd.get(), buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(n));
    return {status, printed};
}

TEST(HelperStart, RefusesWithOneLineOnStandardErrorAndStatusOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "starting the helper as another user needs root to switch users";
    EXPECT_EQ(startHelper(tester.uid, tester.gid), std::make_pair(1, std::string("Corvanta helper must run as root.\n")));
    EXPECT_EQ(startHelper(0, 0),
              std::make_pair(1, std::string("Corvanta helper: no socket was handed over; refusing to start.\n")));
}

}  // namespace
}  // namespace corvanta
