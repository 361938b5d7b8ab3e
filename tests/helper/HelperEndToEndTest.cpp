/*
 * Exercises the privileged helper from outside, over its real socket. Most tests follow one path:
 * files with chosen owners are laid out in a private root, the helper is started there, requests
 * go out under different user ids, and the results come back as text lines that are compared with
 * one exact list. Because the lines are gathered in order, each list also fixes the order of the
 * answers and of the later looks at the disk. The last test starts the executable directly and
 * compares its exit status and standard error.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/FileFlags.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/xpc/HelperSocketPath.h"
#include "platform/xpc/UnixSocket.h"
#include "shared/HelperCallerPolicy.h"
#include "testing/ChildProcess.h"
#include "testing/FileFlagsFixtures.h"
#include "testing/TemporaryFolder.h"
#include "tests/helper/PrivateRoot.h"
#include "tests/helper/RootFixtures.h"

namespace corvanta {
namespace {

// Spelled through /Users, and expected in the answers in that spelling even when /Users is itself
// a link.
const std::string trash = std::string(tester.home) + "/.Trash";

// The flag matters for the delete selector, whose middle argument it is; the other requests leave
// it false.
XpcRequest request(const char* selector, std::vector<std::string> items, bool force = false) {
    return {selector, std::move(items), force};
}

std::string ownership(const std::string& path) { return path + " owned by " + std::to_string(ownerOf(path)); }

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in
// the test body. It must come before the comparison, or a run that could not take place would be
// reported as wrong lines.
#define SKIP_WHEN_UNAVAILABLE(run) \
    if ((run).skipReason) GTEST_SKIP() << *(run).skipReason

// Takes one user through the four item operations against a single helper, so later requests see
// the Trash as the earlier ones left it.
TEST(HelperEndToEnd, AUserClientMovesReclaimsAndDeletesThroughTheInstalledHelper) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> lines;
        const auto note = [&](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
        makeBundle("/Applications/Example.app", 0);
        makeBundle("/Applications/Utilities/Tool.app", 0);
        makeFolderOwned(trash, tester.uid, 0700);
        // The name is already taken in the Trash, so the moved bundle is expected as "Example
        // 2.app", while Tool.app finds its name free and keeps it.
        makeFolderOwned(trash + "/Example.app", tester.uid);
        // One package has both receipt files, one has only its bom, and com.example.none has
        // nothing. The three identifiers therefore give three result lines: a file that is not
        // there is left out rather than reported as an error.
        for (const char* receipt : {"com.example.pkg.bom", "com.example.pkg.plist", "com.example.half.bom"})
            makeFileOwned(std::string("/var/db/receipts/") + receipt, 0);
        // Only the plist name is taken. The number goes before the extension, giving
        // "com.example.pkg 2.plist", and the bom beside it keeps its plain name, so the two files
        // are numbered independently.
        makeFileOwned(trash + "/com.example.pkg.plist", tester.uid);
        // A tree owned by root two levels deep, so that looking at inner/file afterwards shows
        // whether reclaiming went all the way down.
        makeFolderOwned(trash + "/Old Stuff", 0);
        makeFolderOwned(trash + "/Old Stuff/inner", 0);
        makeFileOwned(trash + "/Old Stuff/inner/file", 0);
        makeFileOwned(trash + "/junk.txt", 0);
        makeFileOwned(trash + "/locked.txt", 0);
        // Has to follow the creation of the file, as an immutable file can no longer be changed.
        // This flag is what makes the unforced delete answer that the item is locked.
        setFlagsAtPath(trash + "/locked.txt", FileFlags::UF_IMMUTABLE);

        RunningHelper helper;
        // Returned as an ordinary line, so a helper that fails to start makes the comparison fail
        // with this sentence instead of skipping the test.
        if (!helper.running()) return std::vector<std::string>{"the helper did not start"};
        note(describeResults(askHelper(tester.uid, tester.gid,
                                       request("moveAppBundlesToTrash:withReply:",
                                               {"/Applications/Example.app", "/Applications/Utilities/Tool.app"}))));
        // Covers both outcomes of the handover: the bundle, its Contents folder and the two plain
        // files go to 4242, while Link and pair-a are expected to stay with 0.
        for (const char* part : {"", "/Contents", "/Contents/Info.plist", "/Contents/MacOS/Example", "/Contents/Link",
                                 "/Contents/Resources/pair-a"})
            note({ownership(trash + "/Example 2.app" + part)});
        // Two entries remain: Utilities, now without Tool.app, and the installed application.
        note({"left in /Applications: " + std::to_string(entriesOf("/Applications").size())});

        note(describeResults(askHelper(tester.uid, tester.gid,
                                       request("moveReceiptsToTrash:withReply:",
                                               {"com.example.pkg", "com.example.half", "com.example.none"}))));
        note({ownership(trash + "/com.example.pkg 2.plist")});

        // The item is given by its name within the Trash, not by a path, and the answer pairs that
        // name with the full path.
        note(describeResults(askHelper(tester.uid, tester.gid, request("reclaimTrashItems:withReply:", {"Old Stuff"}))));
        note({ownership(trash + "/Old Stuff/inner/file")});

        // One refused item does not stop the batch: junk.txt is deleted although locked.txt, in
        // the same request, is not. The next request repeats only the locked one with force set.
        note(describeResults(askHelper(tester.uid, tester.gid,
                                       request("deleteTrashItems:force:withReply:", {"junk.txt", "locked.txt"}))));
        note(describeResults(askHelper(tester.uid, tester.gid,
                                       request("deleteTrashItems:force:withReply:", {"locked.txt"}, true))));
        // The bool becomes an int in to_string, so 0 means gone. This checks the disk itself
        // rather than trusting the "(deleted)" answers.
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

// Tells three kinds of refusal apart: a sentence for the item when root asks for a move, a
// connection that yields nothing to a foreign program, and a closed connection for a selector the
// helper does not know.
TEST(HelperEndToEnd, RootCallersAndForeignProgramsAreTurnedAwayWhileOthersAreServed) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> lines;
        makeBundle("/Applications/Example.app", 0);
        RunningHelper helper;
        if (!helper.running()) return std::vector<std::string>{"the helper did not start"};
        // Root does get through to the helper, as the version answer below shows; it is the move
        // itself that is refused, with a result line for the bundle.
        const auto asRoot = describeResults(
            askHelper(0, 0, request("moveAppBundlesToTrash:withReply:", {"/Applications/Example.app"})));
        lines.insert(lines.end(), asRoot.begin(), asRoot.end());
        lines.push_back("root asks the version: " + askHelper(0, 0, request("helperVersionWithReply:", {})));
        // The child runs under the same user id as the served client, so the executable is what
        // sets it apart. Statuses 5 and 6 mark a failed switch of user and a failed exec, which
        // leaves the expected 3 to come from the foreign program itself.
        const int foreign = runInChild([] {
            if (!dropPrivilegesTo(tester.uid, tester.gid)) return 5;
            char* const argv[] = {const_cast<char*>(privateForeignPeerExecutable), const_cast<char*>(helperSocketPath),
                                  nullptr};
            ::execv(privateForeignPeerExecutable, argv);
            return 6;
        });
        lines.push_back("foreign peer status: " + std::to_string(foreign));
        // Asked after the foreign program was turned away, which also shows that the helper goes
        // on serving.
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

// Puts the policy function and the running helper side by side: the ids the policy denies, 4250
// and 4299, are the ones whose connections are closed.
TEST(HelperEndToEnd, OnlyUsersWhoMayAdministerTheMachineAreServed) {
    const auto run = runInPrivateRoot([] {
        makeBundle("/Applications/Example.app", 0);
        makeFolderOwned(std::string(outsider.home) + "/.Trash", outsider.uid, 0700);
        std::vector<std::string> lines;
        // Calls the policy directly, without the socket, so a mismatch here can be told from a
        // fault in the connection handling. The braces around 0 give the list a single element
        // type.
        for (const uid_t uid : {uid_t{0}, tester.uid, outsider.uid, unknownUID})
            lines.push_back("may use the helper, " + std::to_string(uid) + ": " +
                            std::to_string(HelperCallerPolicy::mayUseHelper(uid)));
        RunningHelper helper;
        if (!helper.running()) return std::vector<std::string>{"the helper did not start"};
        // The three callers send this same request. Its success for the tester at the end proves
        // it well formed, so the earlier refusals can only be due to who was asking.
        const auto move = request("moveAppBundlesToTrash:withReply:", {"/Applications/Example.app"});
        lines.push_back("outsider asks the version: " +
                        askHelper(outsider.uid, outsider.gid, request("helperVersionWithReply:", {})));
        lines.push_back("outsider moves: " + askHelper(outsider.uid, outsider.gid, move));
        // This id has no user record, and its number serves as the group id too.
        lines.push_back("caller without a record moves: " + askHelper(unknownUID, unknownUID, move));
        lines.push_back("Example.app still there: " + std::to_string(exists("/Applications/Example.app")));
        lines.push_back("outsider's Trash: " + std::to_string(entriesOf(std::string(outsider.home) + "/.Trash").size()));
        // Must come last, since it really moves the bundle and would spoil the check that
        // Example.app is still there.
        const auto served = describeResults(askHelper(tester.uid, tester.gid, move));
        lines.insert(lines.end(), served.begin(), served.end());
        return lines;
    });
    SKIP_WHEN_UNAVAILABLE(run);
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "may use the helper, 0: 1",
        "may use the helper, 4242: 1",
        "may use the helper, 4250: 0",
        "may use the helper, 4299: 0",
        "outsider asks the version: closed",
        "outsider moves: closed",
        "caller without a record moves: closed",
        "Example.app still there: 1",
        "outsider's Trash: 0",
        "/Applications/Example.app -> " + trash + "/Example.app",
    }));
}

// A batch over the cap is refused as a whole: each item gets the same sentence and none is carried
// out, not even those that would have fitted.
TEST(HelperEndToEnd, OversizedBatchesAreAnsweredWithTheBatchSentencesAndTouchNothing) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> apps;
        for (int i = 0; i < 65; ++i) {
            apps.push_back("/Applications/App " + std::to_string(i) + ".app");
            makeBundle(apps.back(), 0);
        }
        std::vector<std::string> identifiers;
        // Only the bom files are created, yet the refusal lists a bom and a plist for each
        // identifier: 129 x 2 = 258 results. The last one names r128.plist, which does not exist,
        // so these lines are not taken from what is on the disk.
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
        // All 65 bundles plus the two other entries make 67.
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

// The home folder may be reached through links; it and its Trash are taken as the caller's only when
// they are the caller's own.
TEST(HelperEndToEnd, AHomeReachedThroughALinkServesOnlyWhenItIsTheCallersOwn) {
    // Every case below runs against one helper and one file tree, and several cases change the
    // tree for those after them.
    const auto run = runInPrivateRoot([] {
        const std::string rootTrash = "/var/root/.Trash";
        const std::string othersTrash = std::string(other.home) + "/.Trash";
        const std::string drifterTrash = std::string(drifter.home) + "/.Trash";
        // Four users get the same two files, owned by root: "doomed" for deleting and "prize" for
        // reclaiming. Had a request followed a link into someone else's Trash, it would have found
        // a file of that name there to act on.
        for (const auto& [folder, owner] : {std::pair{rootTrash, uid_t{0}}, std::pair{othersTrash, other.uid},
                                            std::pair{trash, tester.uid}, std::pair{drifterTrash, drifter.uid}}) {
            makeFolderOwned(folder, owner, 0700);
            makeFileOwned(folder + "/doomed", 0);
            makeFileOwned(folder + "/prize", 0);
        }
        makeBundle("/Applications/Example.app", 0);
        makeBundle("/Applications/Other.app", 0);
        // The homes really lie elsewhere and /Users leads there, as a linked /home does.
        makeFolderOwned("/data", 0);
        ::rename("/Users", "/data/Users");
        ::symlink("/data/Users", "/Users");
        // The caller may replace its own home folder in /tmp by a link to any folder.
        const std::string drifterAway = std::string(drifter.home) + "-away";
        // Returns a function instead of acting at once, because the link must change just before
        // its own case and not while the table is built. The target is captured by value, as the
        // parameter is gone by the time the function runs.
        const auto pointHomeAt = [&](const std::string& target) {
            return [&, target] {
                // Done under the drifter's own id, so the case shows what that user can bring
                // about without any privilege.
                runAs(drifter.uid, drifter.gid, [&] {
                    // The first call moves the real home aside. Later on the home is a link, and
                    // renaming it onto the existing "-away" folder fails, so the old link is
                    // removed instead. Either way the name is free for the new link.
                    if (::rename(drifter.home, drifterAway.c_str()) != 0) ::unlink(drifter.home);
                    return std::to_string(::symlink(target.c_str(), drifter.home));
                });
            };
        };
        // The real Trash keeps its contents under "-aside", where the checks at the end look for
        // them. The tester's own "doomed" is already deleted by then, but root's is still there,
        // so following this link would have reached a real file.
        const auto swapTrashForALink = [&] {
            ::rename(trash.c_str(), (trash + "-aside").c_str());
            ::symlink(rootTrash.c_str(), trash.c_str());
        };
        // The order matters. An empty arrange step keeps the state of the case before it: the
        // reclaim through root's folder relies on the link made for the delete above it. The Trash
        // swap stands last because the tester's earlier cases need the real folder.
        const struct {
            const char* what;
            // Type-erased, since the empty steps, the link makers and the swap are closures of
            // different types.
            std::function<void()> arrange;
            TestUser caller;
            const char* selector;
            std::string item;
        } cases[] = {
            {"linked /Users, bundle", [] {}, tester, "moveAppBundlesToTrash:withReply:", "/Applications/Example.app"},
            {"linked /Users, reclaim", [] {}, tester, "reclaimTrashItems:withReply:", "prize"},
            {"linked /Users, delete", [] {}, tester, "deleteTrashItems:force:withReply:", "doomed"},
            {"home a link to its own folder, delete", pointHomeAt(drifterAway), drifter,
             "deleteTrashItems:force:withReply:", "doomed"},
            {"home a link to root's folder, delete", pointHomeAt("/var/root"), drifter,
             "deleteTrashItems:force:withReply:", "doomed"},
            {"home a link to root's folder, reclaim", [] {}, drifter, "reclaimTrashItems:withReply:", "prize"},
            {"home a link to another's folder, reclaim", pointHomeAt(other.home), drifter,
             "reclaimTrashItems:withReply:", "prize"},
            {"home a link to /etc, bundle", pointHomeAt("/etc"), drifter, "moveAppBundlesToTrash:withReply:",
             "/Applications/Other.app"},
            {"Trash a link, reclaim", swapTrashForALink, tester, "reclaimTrashItems:withReply:", "doomed"},
        };
        RunningHelper helper;
        if (!helper.running()) return std::vector<std::string>{"the helper did not start"};
        std::vector<std::string> lines;
        // The names bind by position, so they must keep the order of the fields in the struct.
        for (const auto& [what, arrange, caller, selector, item] : cases) {
            arrange();
            for (const auto& result : describeResults(askHelper(caller.uid, caller.gid, request(selector, {item}))))
                lines.push_back(std::string(what) + ": " + result);
        }
        // Uses the real locations under /data, so the links play no part in the check. The
        // tester's two items changed hands, while both "prize" files belonging to other homes are
        // still owned by 0.
        for (const auto& path : {"/data/Users/tester/.Trash-aside/Example.app", "/data/Users/tester/.Trash-aside/prize",
                                 "/var/root/.Trash/prize", "/data/Users/other/.Trash/prize"})
            lines.push_back(ownership(path));
        // Four digits in a row, expected as 0101: the drifter's own file is deleted, root's
        // remains, no Trash was created in /etc, and Other.app was not moved.
        lines.push_back("left: " + std::to_string(exists(drifterAway + "/.Trash/doomed")) +
                        std::to_string(exists(rootTrash + "/doomed")) + std::to_string(exists("/etc/.Trash")) +
                        std::to_string(exists("/Applications/Other.app")));
        return lines;
    });
    SKIP_WHEN_UNAVAILABLE(run);
    // The same sentence is expected for root's folder, another user's folder and /etc. What counts
    // is the owner of the folder the link leads to, as the link to the drifter's own folder is
    // served.
    const std::string notOwned = "Your home folder is not owned by you; refusing for safety.";
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "linked /Users, bundle: /Applications/Example.app -> /Users/tester/.Trash/Example.app",
        "linked /Users, reclaim: prize -> /Users/tester/.Trash/prize",
        "linked /Users, delete: doomed -> (deleted)",
        "home a link to its own folder, delete: doomed -> (deleted)",
        "home a link to root's folder, delete: doomed -> " + notOwned,
        "home a link to root's folder, reclaim: prize -> " + notOwned,
        "home a link to another's folder, reclaim: prize -> " + notOwned,
        "home a link to /etc, bundle: /Applications/Other.app -> " + notOwned,
        "Trash a link, reclaim: doomed -> Your Trash is a symbolic link; refusing for safety.",
        "/data/Users/tester/.Trash-aside/Example.app owned by 4242",
        "/data/Users/tester/.Trash-aside/prize owned by 4242",
        "/var/root/.Trash/prize owned by 0",
        "/data/Users/other/.Trash/prize owned by 0",
        "left: 0101",
    }));
}

// Ownership passes to the caller only for entries that belonged to root; what belonged to a third
// user stays with that user, even inside an item the caller asked for.
TEST(HelperEndToEnd, OnlyWhatRootOwnedIsHandedToTheCaller) {
    const auto run = runInPrivateRoot([] {
        const std::string bundle = "/Applications/Shared.app";
        makeBundle(bundle, 0);
        makeFileOwned(bundle + "/Contents/Resources/diary", other.uid);
        // A folder of another user with a root-owned file inside. The file is expected to stay
        // with 0, so the handover does not go down into a folder it did not hand over.
        makeFolderOwned(bundle + "/Contents/PlugIns", other.uid);
        makeFileOwned(bundle + "/Contents/PlugIns/inside", 0);
        makeFolderOwned(trash, tester.uid, 0700);
        // The same mixture for reclaiming: the folder and "note" go to 4242, while "letter" stays
        // with 4243.
        makeFolderOwned(trash + "/Left Behind", 0);
        makeFileOwned(trash + "/Left Behind/letter", other.uid);
        makeFileOwned(trash + "/Left Behind/note", 0);
        RunningHelper helper;
        if (!helper.running()) return std::vector<std::string>{"the helper did not start"};
        std::vector<std::string> lines;
        const auto note = [&](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
        note(describeResults(askHelper(tester.uid, tester.gid, request("moveAppBundlesToTrash:withReply:", {bundle}))));
        note(describeResults(askHelper(tester.uid, tester.gid, request("reclaimTrashItems:withReply:", {"Left Behind"}))));
        for (const char* part : {"", "/Contents/Info.plist", "/Contents/Resources/diary", "/Contents/PlugIns",
                                 "/Contents/PlugIns/inside"})
            note({ownership(trash + "/Shared.app" + part)});
        for (const char* part : {"", "/letter", "/note"}) note({ownership(trash + "/Left Behind" + part)});
        return lines;
    });
    SKIP_WHEN_UNAVAILABLE(run);
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "/Applications/Shared.app -> " + trash + "/Shared.app",
        "Left Behind -> " + trash + "/Left Behind",
        trash + "/Shared.app owned by 4242",
        trash + "/Shared.app/Contents/Info.plist owned by 4242",
        trash + "/Shared.app/Contents/Resources/diary owned by 4243",
        trash + "/Shared.app/Contents/PlugIns owned by 4243",
        trash + "/Shared.app/Contents/PlugIns/inside owned by 0",
        trash + "/Left Behind owned by 4242",
        trash + "/Left Behind/letter owned by 4243",
        trash + "/Left Behind/note owned by 4242",
    }));
}

// There are two limits. Up to 1024 names an oversized batch is still answered name by name; from
// 1025 on the connection is closed without an answer.
TEST(HelperEndToEnd, ARequestFarBeyondTheBatchCapsIsClosedUnanswered) {
    const auto run = runInPrivateRoot([] {
        RunningHelper helper;
        if (!helper.running()) return std::vector<std::string>{"the helper did not start"};
        const auto ask = [](std::vector<std::string> items) {
            return askHelper(tester.uid, tester.gid, request("deleteTrashItems:force:withReply:", std::move(items)));
        };
        // No such items are created. The cap is reported before that could matter, so 1024 equal
        // names give 1024 equal sentences.
        const auto answered = describeResults(ask(std::vector<std::string>(1024, "x")));
        // Braced elements are evaluated from first to last, so the later requests meet a helper
        // that has already dealt with the earlier ones.
        return std::vector<std::string>{
            "1024 names: " + std::to_string(answered.size()) + " x " + answered.front(),
            "1025 names: " + ask(std::vector<std::string>(1025, "x")),
            // About 350,000 names in one frame of the largest size.
            "a full frame of names: " + ask(std::vector<std::string>(349'000, "")),
        };
    });
    SKIP_WHEN_UNAVAILABLE(run);
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "1024 names: 1024 x x -> Too many items in one request.",
        "1025 names: closed",
        "a full frame of names: closed",
    }));
}

// In a child: opens `count` connections to the helper as `user`, sends the first two bytes of a
// frame on each, writes to `ready`, and counts the connections the helper closes within `wait`.
int holdHalfFrames(const TestUser& user, int count, int ready, std::chrono::milliseconds wait) {
    // The return value becomes an exit status, where 100 to 102 mean a failed setup. A count of
    // connections must therefore stay below 100 to be told apart from them.
    if (!dropPrivilegesTo(user.uid, user.gid)) return 100;
    std::vector<UniqueFd> connections;
    std::vector<pollfd> watched;
    for (int i = 0; i < count; ++i) {
        auto connection = connectUnixSocket(helperSocketPath, std::chrono::steady_clock::now() + wait);
        // The length is given because the two bytes are zeros, which would end a C string.
        // MSG_NOSIGNAL turns a connection closed early into an error here instead of a signal that
        // kills the child.
        if (!connection || ::send(connection.value().get(), "\0\0", 2, MSG_NOSIGNAL) != 2) return 101;
        // The poll list holds bare descriptor numbers; the vector beside it owns them and keeps
        // them open until the function returns.
        watched.push_back({connection.value().get(), POLLIN, 0});
        connections.push_back(std::move(connection.value()));
    }
    // Written only once all the half frames are out, so the reader knows that the helper is
    // already holding them.
    if (::write(ready, "r", 1) != 1) return 102;
    int closed = 0;
    // The wait is counted anew from here, so the time spent connecting does not shorten it.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (closed < count) {
        // Rounded up, because 0.4 ms cut down to 0 would end the loop before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // A timeout or an interrupted poll returns to the top, where the time left decides whether
        // to go on.
        if (::poll(watched.data(), watched.size(), static_cast<int>(left.count())) <= 0) continue;
        for (auto& entry : watched) {
            char byte = 0;
            if (entry.fd < 0 || entry.revents == 0) continue;
            // Unread bytes make the close arrive as a reset.
            const ssize_t got = ::recv(entry.fd, &byte, 1, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno == ECONNRESET)) {
                ++closed;
                // poll ignores negative descriptors, so a closed connection is counted once and
                // does not wake the loop again.
                entry.fd = -1;
            }
        }
    }
    return closed;
}

TEST(HelperEndToEnd, OneUserHoldingHalfFramesCannotKeepOthersWaiting) {
    const auto run = runInPrivateRoot([] {
        RunningHelper helper;
        if (!helper.running()) return std::vector<std::string>{"the helper did not start"};
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return std::vector<std::string>{"no pipe"};
        UniqueFd readEnd(fds[0]);
        UniqueFd writeEnd(fds[1]);
        const pid_t holder = ::fork();
        // _exit ends the child without running destructors for its copies of the parent's objects,
        // the running helper among them.
        if (holder == 0) ::_exit(holdHalfFrames(other, 8, writeEnd.get(), std::chrono::seconds(6)));
        // The child has its own copy. With the parent's still open, the read below would never see
        // the end of the pipe if the child failed before writing.
        writeEnd.reset();
        char byte = 0;
        // Stays in the report if the child ends without its signal, so the failure names its
        // cause.
        std::string version = "the other user's connections failed";
        // Waits until all eight half frames are held. The answer is then allowed 5 seconds, less
        // than the 6 the holder waits, so it cannot come merely because the holder gave up.
        if (::read(readEnd.get(), &byte, 1) == 1)
            version = askHelper(tester.uid, tester.gid, request("helperVersionWithReply:", {}), std::chrono::seconds(5));
        int status = 0;
        while (::waitpid(holder, &status, 0) < 0 && errno == EINTR) {
        }
        // A child killed by a signal gives -1, which cannot be mistaken for a count.
        const int closed = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return std::vector<std::string>{"another user asks meanwhile: " + version,
                                        "half frames closed by the helper: " + std::to_string(closed)};
    });
    SKIP_WHEN_UNAVAILABLE(run);
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "another user asks meanwhile: 4",
        "half frames closed by the helper: 8",
    }));
}

// Starts `program` in a child (as `user` unless it is root) and returns its exit status and what it
// wrote to standard error; status 92 when that user cannot reach the program.
std::pair<int, std::string> startHelper(const std::string& program, uid_t uid, gid_t gid,
                                        std::vector<std::string> arguments = {}) {
    // By convention the first argument is the program itself. It is inserted before the pointers
    // are taken, since inserting moves the strings and would leave those pointers stale.
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {-1, "pipe failed"};
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    // The duplicate on standard error stays open across exec, while both pipe descriptors close on
    // their own. The LISTEN variables are removed so that a socket handed to the test run is not
    // taken for one handed to the helper.
    const int status = runInChild([&] {
        if (::dup2(writeEnd.get(), STDERR_FILENO) != STDERR_FILENO) return 90;
        if (uid != 0 && !dropPrivilegesTo(uid, gid)) return 90;
        ::unsetenv("LISTEN_PID");
        ::unsetenv("LISTEN_FDS");
        ::execv(program.c_str(), argv.data());
        // Reached only when exec fails. A refusal of access has its own status, so the caller can
        // skip instead of fail.
        return errno == EACCES ? 92 : 91;
    });
    // While this end is open the loop below would never reach the end of the pipe. Reading starts
    // after the child has ended, so its output has to fit in the pipe's buffer, as a single line
    // does.
    writeEnd.reset();
    std::string printed;
    char buffer[256];
    for (ssize_t n; (n = ::read(readEnd.get(), buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(n));
    return {status, printed};
}

// The three starts go one step further each time, which fixes the order of the checks: root first,
// then a named client, then a handed-over socket.
TEST(HelperStart, RefusesWithOneLineOnStandardErrorAndStatusOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "starting the helper as another user needs root to switch users";
    // The build tree may lie where other users cannot go (root's home), so the user starts a copy.
    TemporaryFolder reachable;
    const std::string copy = reachable.path() + "/com.dwo.corvanta.helper";
    std::error_code error;
    std::filesystem::copy_file(CORVANTA_HELPER_EXECUTABLE, copy, error);
    ASSERT_FALSE(error) << error.message();
    // Other users need to search the folder as well as execute the copy, so both modes are opened
    // up.
    ASSERT_EQ(::chmod(reachable.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
    const auto asUser = startHelper(copy, tester.uid, tester.gid);
    if (asUser.first == 92) GTEST_SKIP() << "another user cannot reach the temporary folder " << reachable.path();
    // The pair is compared whole, so any extra output on standard error fails the test even when
    // the status is right.
    EXPECT_EQ(asUser, std::make_pair(1, std::string("Corvanta helper must run as root.\n")));
    EXPECT_EQ(startHelper(CORVANTA_HELPER_EXECUTABLE, 0, 0),
              std::make_pair(1, std::string("Corvanta helper: no trusted client was named; refusing to start.\n")));
    EXPECT_EQ(startHelper(CORVANTA_HELPER_EXECUTABLE, 0, 0, {"--trusted-client", CORVANTA_TRUSTED_CLIENT_EXECUTABLE}),
              std::make_pair(1, std::string("Corvanta helper: no socket was handed over; refusing to start.\n")));
}

}  // namespace
}  // namespace corvanta
