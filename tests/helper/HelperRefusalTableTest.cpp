/*
 * Puts a table of refused requests to a HelperService and checks the sentence each one gets.
 * refusals() builds the rows, and the test walks them in order inside one private root: it runs a
 * row's setUp, lets firstAnswer call the matching operation as the row's caller, and collects one
 * line per row. The rows share one disk that is not reset between them, so later rows rely on
 * bundles, Trash folders, mounts and flags that earlier ones left behind, and moving a row can
 * change the answers of others. Comparing happens after the private root is done.
 */
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "helper/HelperService.h"
#include "platform/foundation/FileFlags.h"
#include "testing/FileFlagsFixtures.h"
#include "tests/helper/PrivateRoot.h"
#include "tests/helper/RootFixtures.h"

namespace corvanta {
namespace {

enum class Operation { moveApps, moveReceipts, reclaim, remove, forcedRemove };

// One refused request: what is set up first, who asks, what for, and the sentence of its first result.
struct Refusal {
    const char* situation;
    Operation operation;
    std::vector<std::string> items;
    std::string sentence;
    // Runs inside the private root right before the request. A row with another caller has to give
    // this member too, if only as an empty function, because the members are filled in order.
    std::function<void()> setUp = [] {};
    // An empty optional means a request without a connection, which is not the same as a caller
    // with uid 0: the first two rows expect different sentences.
    std::optional<PeerCredentials> caller = PeerCredentials{1, tester.uid, tester.gid};
};

PeerCredentials callerFor(const TestUser& user) { return {1, user.uid, user.gid}; }

std::string trashOf(const TestUser& user) { return std::string(user.home) + "/.Trash"; }

// Makes a new service for the row, so one request can affect the next only through the disk. The
// first result is enough, because an oversized batch is refused with the same sentence for each
// item.
std::string firstAnswer(const Refusal& refusal) {
    HelperService service(refusal.caller);
    std::string data;
    const auto reply = [&](std::string body) { data = std::move(body); };
    switch (refusal.operation) {
    case Operation::moveApps: service.moveAppBundlesToTrash(refusal.items, reply); break;
    case Operation::moveReceipts: service.moveReceiptsToTrash(refusal.items, reply); break;
    case Operation::reclaim: service.reclaimTrashItems(refusal.items, reply); break;
    case Operation::remove: service.deleteTrashItems(refusal.items, false, reply); break;
    case Operation::forcedRemove: service.deleteTrashItems(refusal.items, true, reply); break;
    }
    const auto lines = describeResults(data);
    // An operation may answer with an empty list, as for receipt files that do not exist; this
    // text then fails the comparison.
    if (lines.empty()) return "(no result)";
    const std::string& first = lines.front();
    // Keeps what follows the arrow; 4 is the length of " -> " with its blanks. From "x -> No
    // connection context." remains "No connection context."
    return first.substr(first.find(" -> ") + 4);
}

void mountTmpfs(const std::string& path) {
    // The mount point has to exist before the mount. A tmpfs has a device number of its own, which
    // makes it another volume than the folder around it.
    makeFolderOwned(path, 0);
    ::mount("corvanta-other-volume", path.c_str(), "tmpfs", 0, "mode=0755");
}

// Makes top and a chain of folders below it: 2 levels give top, top/d and top/d/d. With 513 the
// chain adds 1026 bytes, which still fits the 4096 bytes Linux allows for a path.
void nestFolders(const std::string& top, int levels) {
    makeFolderOwned(top, 0);
    std::string path = top;
    for (int level = 0; level < levels; ++level) {
        path += "/d";
        makeFolderOwned(path, 0);
    }
}

// The batch rows only need the number of items, so equal ones will do. 65 paths and 129 receipts
// are each one above the cap.
std::vector<std::string> many(const std::string& item, int count) { return std::vector<std::string>(count, item); }

// A setup aims at a single reason to refuse: the other properties of the item, such as root as its
// owner, are made right, so that no other check can answer first.
std::vector<Refusal> refusals() {
    // The rows' functions capture these paths by copy, because they run after refusals() has
    // returned and its locals are gone.
    const std::string trash = trashOf(tester);
    const std::string otherTrash = trashOf(other);
    // Texts with a NUL inside are given with their length, or they would end at the NUL:
    // "/Applications/A" is 15 bytes, the NUL one and ".app" four, hence the 20 below.
    return {
        // Before anything is judged.
        {"no connection", Operation::reclaim, {"x"}, "No connection context.", [] {}, std::nullopt},
        {"root caller", Operation::moveApps, {"/Applications/A.app"}, "Refused: request is not from a user session.",
         [] {}, PeerCredentials{1, 0, 0}},
        {"65 paths", Operation::moveApps, many("/Applications/A.app", 65), "Too many items in one request."},
        {"129 receipts", Operation::moveReceipts, many("com.example.a", 129), "Too many receipts in one request."},
        {"257 names", Operation::forcedRemove, many("x", 257), "Too many items in one request."},

        // Application paths by their text.
        {"empty path", Operation::moveApps, {""}, "The path is empty."},
        {"NUL in path", Operation::moveApps, {std::string("/Applications/A\0.app", 20)}, "The path contains a NUL byte."},
        {"relative path", Operation::moveApps, {"Applications/A.app"}, "The path is not absolute."},
        {"parent reference", Operation::moveApps, {"/Applications/../System/A.app"},
         "The path contains a parent-directory reference."},
        {"upper-case extension", Operation::moveApps, {"/Applications/A.APP"},
         "The path is not an application bundle (.app)."},
        {"system location", Operation::moveApps, {"/System/Applications/A.app"},
         "The path is in a protected system location (/System)."},
        // Application paths by what is on disk.
        {"missing bundle", Operation::moveApps, {"/Applications/Missing.app"}, "The item could not be found."},
        // A link is judged as the link itself, never by where it leads.
        {"alias of a plain folder", Operation::moveApps, {"/Applications/Alias.app"},
         "The target is not a directory bundle.",
         [] {
             makeFolderOwned("/Applications/Plain", 0);
             ::symlink("/Applications/Plain", "/Applications/Alias.app");
         }},
        {"bundle in a home folder", Operation::moveApps, {"/Users/tester/Home.app"},
         "The resolved path is not directly inside an allowed applications folder.",
         [] { makeBundle("/Users/tester/Home.app", 0); }},
        {"bundle in a subfolder", Operation::moveApps, {"/Applications/Games/Deep.app"},
         "The resolved path is not directly inside an allowed applications folder.",
         [] {
             makeFolderOwned("/Applications/Games", 0);
             makeBundle("/Applications/Games/Deep.app", 0);
         }},
        {"file named like a bundle", Operation::moveApps, {"/Applications/Flat.app"},
         "The target is not a directory bundle.", [] { makeFileOwned("/Applications/Flat.app", 0); }},
        {"bundle that is a link", Operation::moveApps, {"/Applications/Link.app"}, "The target is not a directory bundle.",
         [] {
             // This bundle also serves the later rows on the caller's home and Trash. It passes
             // the bundle checks there, so the refusal has to come from the folder. Each of those
             // moves must fail, or the bundle would be gone for the next row.
             makeBundle("/Applications/Target.app", 0);
             ::symlink("/Applications/Target.app", "/Applications/Link.app");
         }},
        {"path through a link", Operation::moveApps, {"/Applications/Via/Tool.app"},
         "The resolved path is not directly inside an allowed applications folder.",
         [] {
             // The real bundle lies in Utilities, a folder whose bundles get as far as the volume
             // check in a later row. What is refused here is the way in through the link Via.
             makeBundle("/Applications/Utilities/Tool.app", 0);
             ::symlink("/Applications/Utilities", "/Applications/Via");
         }},
        {"bundle the user owns", Operation::moveApps, {"/Applications/Mine.app"},
         "The target is not a system-owned application (does not require elevation).",
         [] { makeBundle("/Applications/Mine.app", tester.uid); }},
        // The caller's Trash.
        {"caller without a record", Operation::moveApps, {"/Applications/Target.app"},
         "Could not resolve your home folder.", [] {}, PeerCredentials{1, unknownUID, unknownUID}},
        {"home folder is /", Operation::moveApps, {"/Applications/Target.app"}, "Your home folder is invalid.", [] {},
         callerFor(homeless)},
        {"home folder missing", Operation::moveApps, {"/Applications/Target.app"}, "Could not open your home folder.",
         [] {}, callerFor(lost)},
        {"home folder of another user", Operation::moveApps, {"/Applications/Target.app"},
         "Your home folder is not owned by you; refusing for safety.", [] {}, callerFor(squatter)},
        {"home folder of root", Operation::moveApps, {"/Applications/Target.app"},
         "Your home folder is not owned by you; refusing for safety.", [] {}, callerFor(rootHomed)},
        {"Trash is a link", Operation::moveApps, {"/Applications/Target.app"},
         "Your Trash is a symbolic link; refusing for safety.",
         [otherTrash] {
             // The link's target belongs to the caller, so its owner gives no reason to refuse;
             // being a link must be enough.
             makeFolderOwned("/Users/other/Elsewhere", other.uid);
             ::symlink("/Users/other/Elsewhere", otherTrash.c_str());
         },
         callerFor(other)},
        {"Trash is a file", Operation::moveApps, {"/Applications/Target.app"}, "Could not open your Trash folder.",
         [otherTrash] {
             ::unlink(otherTrash.c_str());
             // The unlink before this takes away the link left by the previous row, not the folder
             // it points to.
             makeFileOwned(otherTrash, other.uid);
         },
         callerFor(other)},
        {"Trash of root", Operation::moveApps, {"/Applications/Target.app"},
         "Your Trash folder is not owned by you; refusing for safety.",
         [otherTrash] {
             ::unlink(otherTrash.c_str());
             makeFolderOwned(otherTrash, 0, 0700);
         },
         callerFor(other)},
        {"Trash cannot be created", Operation::moveApps, {"/Applications/Target.app"},
         "Could not create your Trash folder.", [] { setFlagsAtPath(keeper.home, FileFlags::SF_IMMUTABLE); },
         callerFor(keeper)},
        {"no free name", Operation::moveApps, {"/Applications/Target.app"}, "Could not find a free name in the Trash.",
         [otherTrash] {
             // The folder still belongs to root from the row before. It has to become the
             // caller's, or the owner check would answer before a name is looked for.
             makeFolderOwned(otherTrash, other.uid, 0700);
             makeFolderOwned(otherTrash + "/Target.app", other.uid);
             // Takes "Target 2.app" up to "Target 9999.app". With the plain name that makes 9999
             // folders, and a gap anywhere would offer a free name.
             for (int n = 2; n <= 9999; ++n)
                 makeFolderOwned(otherTrash + "/Target " + std::to_string(n) + ".app", other.uid);
         },
         callerFor(other)},
        {"rename refused", Operation::moveApps, {"/Applications/Target.app"}, "The move failed: Operation not permitted.",
         [otherTrash] {
             ::rmdir((otherTrash + "/Target.app").c_str());
             // With the plain name free again, the move gets as far as the rename, which the
             // immutable Trash refuses with EPERM. The flag comes last, since nothing can be
             // removed from the folder once it is set.
             setFlagsAtPath(otherTrash, FileFlags::SF_IMMUTABLE);
         },
         callerFor(other)},
        {"bundle on another volume", Operation::moveApps, {"/Applications/Utilities/Away.app"},
         "This app is on a different volume and can't be moved to the Trash without a password.",
         [] {
             ::mount("corvanta-other-volume", "/Applications/Utilities", "tmpfs", 0, "mode=0755");
             // Made after the mount, so the bundle lies on the tmpfs. The mount stays in place and
             // hides Tool.app, so later rows cannot use what was in Utilities.
             makeBundle("/Applications/Utilities/Away.app", 0);
         }},

        // Receipt identifiers by their text.
        {"empty identifier", Operation::moveReceipts, {""}, "The receipt identifier is empty."},
        {"long identifier", Operation::moveReceipts, {std::string(256, 'a')}, "The receipt identifier is too long."},
        {"NUL in identifier", Operation::moveReceipts, {std::string("a\0b", 3)},
         "The receipt identifier contains a NUL byte."},
        {"leading dot", Operation::moveReceipts, {".hidden"}, "The receipt identifier starts with a dot."},
        {"trailing dot", Operation::moveReceipts, {"com.example."}, "The receipt identifier ends with a dot."},
        {"two dots", Operation::moveReceipts, {"com..example"},
         "The receipt identifier contains a parent-directory reference."},
        {"slash", Operation::moveReceipts, {"com/example"}, "The receipt identifier contains an invalid character."},
        // Receipt files by what is on disk.
        {"receipt pointing outside", Operation::moveReceipts, {"com.example.outside"}, "The receipt is a symbolic link.",
         [] {
             makeFileOwned("/tmp/outside.bom", 0);
             ::symlink("/tmp/outside.bom", "/var/db/receipts/com.example.outside.bom");
         }},
        {"receipt pointing at another kind", Operation::moveReceipts, {"com.example.kind"},
         "The receipt is a symbolic link.",
         [] {
             makeFileOwned("/var/db/receipts/notes.txt", 0);
             ::symlink("/var/db/receipts/notes.txt", "/var/db/receipts/com.example.kind.bom");
         }},
        {"receipt that is a link", Operation::moveReceipts, {"com.example.alias"}, "The receipt is a symbolic link.",
         [] {
             // The target is itself a root-owned .bom in the right folder, unlike those of the two
             // rows before, so the link is the one thing wrong.
             makeFileOwned("/var/db/receipts/real.bom", 0);
             ::symlink("/var/db/receipts/real.bom", "/var/db/receipts/com.example.alias.bom");
         }},
        {"receipt that is a folder", Operation::moveReceipts, {"com.example.folder"}, "The receipt is not a regular file.",
         [] { makeFolderOwned("/var/db/receipts/com.example.folder.bom", 0); }},
        {"receipt the user owns", Operation::moveReceipts, {"com.example.mine"},
         "The receipt is not system-owned (does not require elevation).",
         [] { makeFileOwned("/var/db/receipts/com.example.mine.bom", tester.uid); }},
        {"receipt with two links", Operation::moveReceipts, {"com.example.twin"},
         "The receipt has extra hard links; refusing for safety.",
         [] {
             // The second name is never asked for. It raises the file's link count to 2, and a new
             // owner set through one name would hold for the other as well.
             makeFileOwned("/var/db/receipts/com.example.twin.bom", 0);
             ::link("/var/db/receipts/com.example.twin.bom", "/var/db/receipts/twin-copy");
         }},
        {"receipt on another volume", Operation::moveReceipts, {"com.example.away"},
         "This receipt is on a different volume and can't be moved to the Trash.",
         [] {
             ::mount("corvanta-other-volume", "/var/db/receipts", "tmpfs", 0, "mode=0755");
             // Made after the mount, which covers the folder and hides the receipts of the earlier
             // rows. Rows that need those files must stand before this one.
             makeFileOwned("/var/db/receipts/com.example.away.bom", 0);
         }},

        // Trash names by their text.
        {"empty name", Operation::reclaim, {""}, "The item name is empty."},
        {"long name", Operation::reclaim, {std::string(256, 'n')}, "The item name is too long."},
        {"NUL in name", Operation::reclaim, {std::string("a\0b", 3)}, "The item name contains a NUL byte."},
        {"dot-dot", Operation::remove, {".."}, "The item name is a directory reference."},
        {"slash in name", Operation::remove, {"a/b"}, "The item name contains a path separator."},
        // Trash items by what is on disk; looking creates nothing.
        {"Trash item of a caller without a record", Operation::reclaim, {"x"}, "The item is no longer in your Trash.",
         [] {}, PeerCredentials{1, unknownUID, unknownUID}},
        {"Trash item of a caller whose home is /", Operation::remove, {"x"}, "The item is no longer in your Trash.", [] {},
         callerFor(homeless)},
        {"no Trash yet", Operation::forcedRemove, {"x"}, "The item is no longer in your Trash.", [] {},
         callerFor(outsider)},
        {"missing item", Operation::reclaim, {"Missing"}, "The item is no longer in your Trash.",
         [trash] { makeFolderOwned(trash, tester.uid, 0700); }},
        {"link out of the Trash", Operation::reclaim, {"Escape"}, "The item is a symbolic link.",
         [trash] {
             // A root-owned file outside the Trash. If the link were followed, the reclaim would
             // give this file to the caller.
             makeFileOwned("/tmp/escape-target", 0);
             ::symlink("/tmp/escape-target", (trash + "/Escape").c_str());
         }},
        {"link inside the Trash", Operation::remove, {"Alias"}, "The item is a symbolic link.",
         [trash] {
             // RootFile is root-owned, has one name and lies in the same Trash, so the refusal is
             // for Alias being a link and not for its target.
             makeFileOwned(trash + "/RootFile", 0);
             ::symlink((trash + "/RootFile").c_str(), (trash + "/Alias").c_str());
         }},
        {"volume mounted in the Trash", Operation::reclaim, {"Mounted"},
         "The item is on a different volume from your Trash.", [trash] { mountTmpfs(trash + "/Mounted"); }},
        {"item the user owns", Operation::remove, {"Mine"}, "The item is already yours (it does not require elevation).",
         [trash] { makeFileOwned(trash + "/Mine", tester.uid); }},
        {"item with two links", Operation::reclaim, {"Twin"}, "The item has extra hard links; refusing for safety.",
         [trash] {
             makeFileOwned(trash + "/Twin", 0);
             ::link((trash + "/Twin").c_str(), (trash + "/Twin copy").c_str());
         }},
        {"pipe", Operation::remove, {"Pipe"}, "The item is not a file or folder.",
         [trash] { ::mkfifo((trash + "/Pipe").c_str(), 0644); }},
        // Reclaim and delete themselves.
        {"immutable item reclaimed", Operation::reclaim, {"Frozen"},
         "The item could not be reclaimed: Operation not permitted.",
         [trash] {
             // The owner is set before the flag, because an immutable file takes no change of
             // owner. The file stays flagged for the next row, which has no setup and asks for the
             // same name with force.
             makeFileOwned(trash + "/Frozen", 0);
             setFlagsAtPath(trash + "/Frozen", FileFlags::SF_IMMUTABLE);
         }},
        {"system-locked item", Operation::forcedRemove, {"Frozen"},
         "The item is locked by the system and cannot be removed."},
        {"user-locked item", Operation::remove, {"Locked"}, "The item is locked. Turn on Force Empty to remove it.",
         [trash] {
             makeFileOwned(trash + "/Locked", 0);
             // Asked without force, so the sentence can point to Force Empty. The system flag of
             // the row before is refused even with force.
             setFlagsAtPath(trash + "/Locked", FileFlags::UF_IMMUTABLE);
         }},
        {"too deep", Operation::remove, {"Deep"}, "The folder is nested too deep to remove safely.",
         [trash] { nestFolders(trash + "/Deep", 513); }},
        {"volume inside a folder", Operation::remove, {"Holder"},
         "A different volume is mounted inside the item; refusing to cross it.",
         [trash] {
             makeFolderOwned(trash + "/Holder", 0);
             // The folder asked for is on the Trash's own volume; the other volume can only be met
             // inside it.
             mountTmpfs(trash + "/Holder/mnt");
         }},
        {"system-locked entry", Operation::forcedRemove, {"Guarded"},
         "The item contains a system-locked file and cannot be fully removed.",
         [trash] {
             makeFolderOwned(trash + "/Guarded", 0);
             makeFileOwned(trash + "/Guarded/frozen", 0);
             // The flag sits on the file and not on the folder asked for, so the item's own flags
             // give no reason to refuse. Force does not help against it.
             setFlagsAtPath(trash + "/Guarded/frozen", FileFlags::SF_IMMUTABLE);
         }},
        {"user-locked entry", Operation::remove, {"Drawer"},
         "The item contains a locked file. Turn on Force Empty to remove it.",
         [trash] {
             makeFolderOwned(trash + "/Drawer", 0);
             makeFileOwned(trash + "/Drawer/locked", 0);
             // An append-only flag counts as a lock just as the immutable one does.
             setFlagsAtPath(trash + "/Drawer/locked", FileFlags::UF_APPEND);
         }},
    };
}

TEST(HelperRefusals, EveryReachableRefusalGivesItsSentence) {
    const auto cases = refusals();
    const auto run = runInPrivateRoot([&] {
        // Without system flags several rows could not be set up, so the whole test is skipped. The
        // reason travels as a single line with a prefix that the code below looks for.
        if (auto missing = systemFlagsUnavailable("/tmp")) return std::vector<std::string>{"skip: " + *missing};
        std::vector<std::string> lines;
        for (const auto& refusal : cases) {
            refusal.setUp();
            lines.push_back(std::string(refusal.situation) + ": " + firstAnswer(refusal));
        }
        // The row "no Trash yet" asked as this user. Looking for an item must not create the
        // folder, so the line has to end in 0.
        lines.push_back("a Trash was made for looking: " + std::to_string(exists(trashOf(outsider))));
        // Rows leave immutable and append-only flags below /Users, and even root cannot remove
        // files that carry them, so they are taken off before the private root is left.
        clearFlagsBelow("/Users");
        return lines;
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    if (!run.lines.empty() && run.lines.front().rfind("skip: ", 0) == 0) GTEST_SKIP() << run.lines.front();
    std::vector<std::string> expected;
    for (const auto& refusal : cases) expected.push_back(std::string(refusal.situation) + ": " + refusal.sentence);
    expected.push_back("a Trash was made for looking: 0");
    EXPECT_EQ(run.lines, expected);
}

}  // namespace
}  // namespace corvanta
