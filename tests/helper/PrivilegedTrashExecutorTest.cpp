/*
 * Exercises the privileged trash operations as root against a real file system, inside the
 * throwaway root that PrivateRoot builds. Each scenario prepares bundles, files and folders with
 * chosen owners, calls the operations and describes results and leftovers as lines of text. Those
 * lines travel back to the test process, where they are compared in order with the expected list;
 * the scenarios themselves assert nothing. One test also uses PausedChild to change the disk in
 * the middle of an operation.
 */
#include "helper/PrivilegedTrashExecutor.h"

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include "platform/foundation/FileFlags.h"
#include "testing/FileFlagsFixtures.h"
#include "tests/helper/PausedChild.h"
#include "tests/helper/PrivateRoot.h"
#include "tests/helper/RootFixtures.h"

namespace corvanta {
namespace {

using namespace PrivilegedTrashExecutor;

const std::string trash = std::string(tester.home) + "/.Trash";

// Keeps the message of a failure, so the expected lists pin down the exact wording and not merely
// that an error occurred.
std::string outcome(const Result<std::string, MoveError>& result) {
    return result ? result.value() : "error: " + result.error().message;
}

std::string outcome(const Result<Done, MoveError>& result) { return result ? "done" : "error: " + result.error().message; }

// Gives for example "0700 4242": four octal digits, with the sticky and set-id bits included, then
// the numeric owner. lstat describes a link itself and not what it points to.
std::string modeAndOwner(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "missing";
    char text[64];
    std::snprintf(text, sizeof text, "%04o %u", static_cast<unsigned>(info.st_mode & 07777), info.st_uid);
    return text;
}

// Names of a folder in the order the directory stream gives them.
std::vector<std::string> readOrder(const std::string& path) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(path.c_str());
    // A folder that cannot be opened looks the same as an empty one.
    if (folder == nullptr) return names;
    while (const dirent* entry = ::readdir(folder))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
    ::closedir(folder);
    return names;
}

// The expected list needs parentheses of its own, as in ({"a", "b"}), or the preprocessor would
// split it at its commas; the body may contain commas because it is variadic. The lambda captures
// nothing, so a body can use only its own variables and those at namespace level. GTEST_SKIP
// returns from the test, so the comparison is not reached after a skip.
#define RUN_IN_PRIVATE_ROOT(expected, ...)                            \
    do {                                                              \
        const auto run = runInPrivateRoot([] { __VA_ARGS__ });        \
        if (run.skipReason) GTEST_SKIP() << *run.skipReason;          \
        EXPECT_EQ(run.lines, (std::vector<std::string> expected));    \
    } while (false)

// The private root starts without any Trash, so the mode 0700 and the owner 4242 come from the
// call itself. For rootHomed, whose home belongs to uid 0, the call has to refuse before it leaves
// a .Trash behind, hence "missing".
TEST(PrivilegedTrashExecutor, CreatesAMissingTrashPrivateToTheCaller) {
    RUN_IN_PRIVATE_ROOT(({"/Users/tester/.Trash/A.app", "0700 4242",
                          "error: Your home folder is not owned by you; refusing for safety.", "missing"}),
                        {
                            makeBundle("/Applications/A.app", 0);
                            makeBundle("/Applications/B.app", 0);
                            return std::vector<std::string>{
                                outcome(moveToTrash("/Applications/A.app", tester.uid, tester.gid)),
                                modeAndOwner(trash),
                                // Not even a home folder that root owns is the caller's.
                                outcome(moveToTrash("/Applications/B.app", rootHomed.uid, rootHomed.gid)),
                                modeAndOwner("/Users/roothomed/.Trash")};
                        });
}

TEST(PrivilegedTrashExecutor, GivesTheNewTrashThroughTheFolderItOpenedNeverByName) {
    // Written out without the macro because this scenario can be skipped for two reasons: the
    // private root cannot be set up, or the child cannot be traced.
    const auto run = runInPrivateRoot([] {
        // The decoy lies in tester's own home, so tester may rename it although root owns it. The
        // letter inside would show whether ownership was handed over to the contents as well.
        const std::string decoy = std::string(tester.home) + "/decoy";
        makeFolderOwned(decoy, 0);
        makeFileOwned(decoy + "/letter", 0);
        // The pause comes at the first mkdirat the child makes, so the test depends on that call
        // being the one that creates the Trash. The swap runs in the scenario's process, which
        // traces the child, while openCallerTrash is halfway through.
        const std::string opened = runPausedAfterSyscall(
            SYS_mkdirat,
            [] {
                const auto opened = openCallerTrash(tester.uid, tester.gid);
                return opened ? "opened " + opened.value().path : "error: " + opened.error().message;
            },
            [&] {
                // Right after the Trash was made, the caller puts a root-owned folder in its place.
                runAs(tester.uid, tester.gid, [&] {
                    ::rename(trash.c_str(), (std::string(tester.home) + "/made").c_str());
                    ::rename(decoy.c_str(), trash.c_str());
                    // The swap reports nothing itself; its effect shows in the error and in the
                    // modes and owners read afterwards.
                    return std::string();
                });
            });
        // GTEST_SKIP has to run in the test process, so the reason travels there as the only line
        // and is recognised by its prefix.
        if (opened.rfind("skip: ", 0) == 0) return std::vector<std::string>{opened};
        return std::vector<std::string>{opened, modeAndOwner(trash), modeAndOwner(trash + "/letter")};
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    if (!run.lines.empty() && run.lines.front().rfind("skip: ", 0) == 0) GTEST_SKIP() << run.lines.front();
    // After the swap, .Trash is the decoy. Its unchanged "0755 0" and the letter's "0644 0" show
    // that neither was given to the caller, and the changed owner has to be noticed as an error.
    EXPECT_EQ(run.lines, (std::vector<std::string>{"error: Your Trash folder is not owned by you; refusing for safety.",
                                                   "0755 0", "0644 0"}));
}

// Example.app and Example 2.app are taken, so the bundle becomes Example 3.app, with the number
// before the extension. In .profile the leading dot starts no extension, so the number goes at the
// end. The final "1" says that the older Example.app is still in place.
TEST(PrivilegedTrashExecutor, NumbersTheNameWhileItIsTaken) {
    RUN_IN_PRIVATE_ROOT(({"/Users/tester/.Trash/Example 3.app", "/Users/tester/.Trash/.profile 2", "1"}), {
        makeBundle("/Applications/Example.app", 0);
        makeFolderOwned(trash, tester.uid, 0700);
        makeFolderOwned(trash + "/Example.app", tester.uid);
        makeFolderOwned(trash + "/Example 2.app", tester.uid);
        makeFileOwned("/var/db/receipts/.profile", 0);
        makeFileOwned(trash + "/.profile", tester.uid);
        return std::vector<std::string>{
            outcome(moveToTrash("/Applications/Example.app", tester.uid, tester.gid)),
            outcome(moveReceiptToTrash("/var/db/receipts/.profile", tester.uid, tester.gid)),
            std::to_string(exists(trash + "/Example.app"))};
    });
}

// Deep.app itself is depth 0, with 65 nested folders below it, all owned by root. After the move
// the 64th belongs to 4242 while the 65th still belongs to 0, which fixes the limit from both
// sides. The tmpfs mounted on mnt moves along with the bundle, and neither its top folder nor the
// file on it may change owner.
TEST(PrivilegedTrashExecutor, HandsOverTheTreeDownToDepth64OnItsOwnVolumeOnly) {
    RUN_IN_PRIVATE_ROOT(({"/Users/tester/.Trash/Deep.app", "depth 64: 4242", "depth 65: 0", "other volume: 0",
                          "on it: 0"}),
                        {
                            makeFolderOwned("/Applications/Deep.app", 0);
                            std::string path = "/Applications/Deep.app";
                            for (int depth = 1; depth <= 65; ++depth) makeFolderOwned(path += "/d", 0);
                            makeFolderOwned("/Applications/Deep.app/mnt", 0);
                            ::mount("corvanta-other-volume", "/Applications/Deep.app/mnt", "tmpfs", 0, "mode=0755");
                            makeFileOwned("/Applications/Deep.app/mnt/file", 0);
                            std::vector<std::string> lines{
                                outcome(moveToTrash("/Applications/Deep.app", tester.uid, tester.gid))};
                            std::string moved = trash + "/Deep.app";
                            for (int depth = 1; depth <= 64; ++depth) moved += "/d";
                            lines.push_back("depth 64: " + std::to_string(ownerOf(moved)));
                            lines.push_back("depth 65: " + std::to_string(ownerOf(moved + "/d")));
                            lines.push_back("other volume: " + std::to_string(ownerOf(trash + "/Deep.app/mnt")));
                            lines.push_back("on it: " + std::to_string(ownerOf(trash + "/Deep.app/mnt/file")));
                            return lines;
                        });
}

// Tall holds 512 nested folders with a file in the last one, and has to vanish completely without
// force. Holder is deleted with force turned on and is still refused, so force does not lift the
// rule about other volumes; the file on the mounted tmpfs has to survive.
TEST(PrivilegedTrashExecutor, RemovesTreesDownTo512LevelsAndNeverEntersAnotherVolume) {
    RUN_IN_PRIVATE_ROOT(({"done", "Tall there: 0",
                          "error: A different volume is mounted inside the item; refusing to cross it.",
                          "mounted file there: 1"}),
                        {
                            makeFolderOwned(trash, tester.uid, 0700);
                            std::string path = trash + "/Tall";
                            makeFolderOwned(path, 0);
                            for (int depth = 1; depth <= 512; ++depth) makeFolderOwned(path += "/d", 0);
                            makeFileOwned(path + "/leaf", 0);
                            makeFolderOwned(trash + "/Holder", 0);
                            makeFolderOwned(trash + "/Holder/mnt", 0);
                            ::mount("corvanta-other-volume", (trash + "/Holder/mnt").c_str(), "tmpfs", 0, "mode=0755");
                            makeFileOwned(trash + "/Holder/mnt/file", 0);
                            return std::vector<std::string>{
                                outcome(deleteTrashItem("Tall", tester.uid, tester.gid, false)),
                                "Tall there: " + std::to_string(exists(trash + "/Tall")),
                                outcome(deleteTrashItem("Holder", tester.uid, tester.gid, true)),
                                "mounted file there: " + std::to_string(exists(trash + "/Holder/mnt/file"))};
                        });
}

// Entries are removed in the order the directory stream gives them, so what is left depends on
// where "locked" comes in it. The order is therefore read after all five files exist and before
// the first delete. With the order d, c, locked, b, a, the first call removes d and c and leaves
// a, b and locked. The second call, with force, removes the lock and the whole folder.
TEST(PrivilegedTrashExecutor, ALockedEntryStopsTheDeleteAfterWhatCameBeforeIt) {
    RUN_IN_PRIVATE_ROOT(({"error: The item contains a locked file. Turn on Force Empty to remove it.",
                          "left as expected: 1", "done", "Box there: 0"}),
                        {
                            makeFolderOwned(trash, tester.uid, 0700);
                            makeFolderOwned(trash + "/Box", 0);
                            for (const char* name : {"a", "b", "locked", "c", "d"})
                                makeFileOwned(trash + "/Box/" + name, 0);
                            setFlagsAtPath(trash + "/Box/locked", FileFlags::UF_IMMUTABLE);
                            const auto order = readOrder(trash + "/Box");
                            std::vector<std::string> expectedLeft;
                            bool reached = false;
                            for (const auto& name : order) {
                                // Stays true once "locked" has been met, so that file and all
                                // names after it are expected to remain.
                                reached = reached || name == "locked";
                                if (reached) expectedLeft.push_back(name);
                            }
                            std::sort(expectedLeft.begin(), expectedLeft.end());
                            std::vector<std::string> lines{outcome(deleteTrashItem("Box", tester.uid, tester.gid, false))};
                            lines.push_back("left as expected: " + std::to_string(entriesOf(trash + "/Box") == expectedLeft));
                            lines.push_back(outcome(deleteTrashItem("Box", tester.uid, tester.gid, true)));
                            lines.push_back("Box there: " + std::to_string(exists(trash + "/Box")));
                            return lines;
                        });
}

}  // namespace
}  // namespace corvanta
