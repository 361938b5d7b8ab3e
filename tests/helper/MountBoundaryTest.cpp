// Root acts only on its own view of the disk: nothing on another mount than the caller's Trash is
// moved, given away or removed, and a home reached through another process's root or namespace is
// refused, whoever set up the mounts.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "helper/HelperFacts.h"
#include "helper/HelperService.h"
#include "helper/PrivilegedTrashExecutor.h"
#include "platform/foundation/UniqueFd.h"
#include "shared/CVTrashGuard.h"
#include "testing/ChildProcess.h"
#include "tests/helper/PrivateRoot.h"
#include "tests/helper/RootFixtures.h"

namespace corvanta {
namespace {

using namespace PrivilegedTrashExecutor;

const std::string trash = std::string(tester.home) + "/.Trash";
// A root-owned folder standing in for /etc: what a bind mount must never hand to the caller.
const std::string guarded = "/Library/Guarded";

// Called inside each private root before anything is bound. Every entry belongs to root, so
// guardedState() gives "0 0 0 0" until something is changed.
void makeGuardedFolder() {
    makeFolderOwned("/Library", 0);
    makeFolderOwned(guarded, 0);
    makeFileOwned(guarded + "/passwd", 0);
    makeFolderOwned(guarded + "/keys", 0);
    makeFileOwned(guarded + "/keys/key", 0);
}

// The owners of the guarded folder's entries, "missing" for any that is gone.
std::string guardedState() {
    std::string state;
    for (const char* part : {"", "/passwd", "/keys", "/keys/key"}) {
        const long owner = ownerOf(guarded + part);
        // A reclaim that went into the folder would read "4242 4242 4242 4242", a deleted passwd
        // "0 missing 0 0".
        state += (state.empty() ? "" : " ") + (owner < 0 ? std::string("missing") : std::to_string(owner));
    }
    return state;
}
const std::string untouched = "0 0 0 0";

// A bind mount shows the source under a second path on the same device, so st_dev cannot tell it
// from the folder around it. Callers turn false into a skip or an exit code.
bool bindOver(const std::string& source, const std::string& target) {
    return ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

std::string outcome(const Result<std::string, MoveError>& result) {
    return result ? result.value() : "error: " + result.error().message;
}
std::string outcome(const Result<Done, MoveError>& result) { return result ? "done" : "error: " + result.error().message; }

// What the helper answers, in process, for one Trash name of `user`.
std::string helperAnswer(const TestUser& user, const std::string& name, bool reclaim) {
    HelperService service(PeerCredentials{1, user.uid, user.gid});
    std::string body;
    const auto reply = [&](std::string data) { body = std::move(data); };
    // Deletion is asked with force, so that a user lock cannot be the reason for a refusal.
    if (reclaim) service.reclaimTrashItems({name}, reply);
    else service.deleteTrashItems({name}, true, reply);
    const auto lines = describeResults(body);
    return lines.empty() ? "(no result)" : lines.front().substr(lines.front().find(" -> ") + 4);
}

// What the facts say through the guard, for one Trash name of the tester.
std::string guardVerdict(const std::string& name) {
    // Takes the two stages without the service: the facts are gathered from the disk, then judged
    // by the guard. No reason from the guard reads "allowed" here.
    const auto facts = gatherTrashFacts(name, tester.uid, tester.gid);
    if (!facts) return "no facts: " + facts.error().message;
    return CVTrashGuard::reclaimRejectionReason(facts.value()).value_or("allowed");
}

// A macro and not a function, because GTEST_SKIP has to return from the test that uses it. The
// body comes in as __VA_ARGS__ so that it may contain commas, and the expected list stands in
// parentheses for the same reason: ({"a", "b"}) turns into std::vector<std::string>({"a", "b"}).
// The body becomes a lambda without captures, so it can use namespace-scope names but no locals of
// the test.
#define RUN_IN_PRIVATE_ROOT(expected, ...)                                                               \
    do {                                                                                                 \
        const auto run = runInPrivateRoot([] { __VA_ARGS__ });                                           \
        if (run.skipReason) GTEST_SKIP() << *run.skipReason;                                             \
        if (!run.lines.empty() && run.lines.front().rfind("skip: ", 0) == 0) GTEST_SKIP() << run.lines.front(); \
        EXPECT_EQ(run.lines, (std::vector<std::string> expected));                                       \
    } while (false)

// One device, two mounts: the guard, the facts and the executor all see a bound folder as another volume.
TEST(MountBoundary, AFolderBoundOverATrashItemIsNeitherReclaimedNorDeleted) {
    // The first expected line confirms that item and Trash have the same device number, so the
    // five refusals after it cannot rest on that number and must tell the mounts apart.
    const std::string otherVolume = "The item is on a different volume from your Trash.";
    RUN_IN_PRIVATE_ROOT(({"one device: 1", "guard on the facts: " + otherVolume, "helper reclaims: " + otherVolume,
                          "helper deletes: " + otherVolume, "executor reclaims: error: " + otherVolume,
                          "executor deletes: error: " + otherVolume, "guarded: " + untouched}),
                        {
                            makeGuardedFolder();
                            makeFolderOwned(trash, tester.uid, 0700);
                            makeFolderOwned(trash + "/evil", tester.uid);
                            if (!bindOver(guarded, trash + "/evil")) return std::vector<std::string>{"skip: cannot bind"};
                            struct stat item {}, folder {};
                            ::stat((trash + "/evil").c_str(), &item);
                            ::stat(trash.c_str(), &folder);
                            return std::vector<std::string>{
                                "one device: " + std::to_string(item.st_dev == folder.st_dev),
                                "guard on the facts: " + guardVerdict("evil"),
                                "helper reclaims: " + helperAnswer(tester, "evil", true),
                                "helper deletes: " + helperAnswer(tester, "evil", false),
                                "executor reclaims: " + outcome(reclaimTrashItemToCaller("evil", tester.uid, tester.gid)),
                                "executor deletes: " + outcome(deleteTrashItem("evil", tester.uid, tester.gid, true)),
                                "guarded: " + guardedState()};
                        });
}

TEST(MountBoundary, AFolderOrFileBoundInsideATrashItemStopsReclaimAndDelete) {
    // Only entries below the items are bound, so a request is stopped on its way through the item.
    // What was done before that point is not undone: Box/own already belongs to 4242 although the
    // reclaim is refused, while everything behind the mount stays with root.
    const std::string inside = "A different volume is mounted inside the item; refusing to cross it.";
    RUN_IN_PRIVATE_ROOT(({"helper reclaims a folder holding it: " + inside, "its own file: 4242",
                          "helper deletes a folder holding it: " + inside, "helper deletes a file bound inside: " + inside,
                          "guarded: " + untouched, "bound file there: 1"}),
                        {
                            makeGuardedFolder();
                            makeFolderOwned(trash, tester.uid, 0700);
                            for (const char* item : {"/Box", "/Crate", "/Chest"}) {
                                // Three items of the same shape, one for each request, since a
                                // refused request may leave its item partly changed.
                                makeFolderOwned(trash + item, 0);
                                makeFolderOwned(trash + item + "/inner", 0);
                                makeFileOwned(trash + item + "/own", 0);
                            }
                            makeFileOwned(trash + "/Chest/inner/copy", 0);
                            if (!bindOver(guarded, trash + "/Box/inner") || !bindOver(guarded, trash + "/Crate/inner") ||
                                !bindOver(guarded + "/passwd", trash + "/Chest/inner/copy"))
                                return std::vector<std::string>{"skip: cannot bind"};
                            std::vector<std::string> lines{
                                "helper reclaims a folder holding it: " + helperAnswer(tester, "Box", true),
                                "its own file: " + std::to_string(ownerOf(trash + "/Box/own")),
                                "helper deletes a folder holding it: " + helperAnswer(tester, "Crate", false),
                                "helper deletes a file bound inside: " + helperAnswer(tester, "Chest", false)};
                            lines.push_back("guarded: " + guardedState());
                            lines.push_back("bound file there: " + std::to_string(exists(trash + "/Chest/inner/copy")));
                            return lines;
                        });
}

// A mount inside a bundle goes along when the bundle is moved: Holder.app arrives and is given to
// 4242, but the guarded folder seen through it keeps root as its owner. Bound.app and the receipt
// are mount points themselves; they are refused and stay where they are.
TEST(MountBoundary, MovesRefuseABoundItemAndLeaveAMountInsideABundleItsOwner) {
    RUN_IN_PRIVATE_ROOT(
        ({"/Users/tester/.Trash/Holder.app", "bundle: 4242", "bound inside: " + untouched,
          "error: This app is on a different volume and can't be moved to the Trash without a password.",
          "bound bundle where it was: 1",
          "error: This receipt is on a different volume and can't be moved to the Trash.",
          "bound receipt where it was: 1", "guarded: " + untouched}),
        {
            makeGuardedFolder();
            makeBundle("/Applications/Holder.app", 0);
            makeFolderOwned("/Applications/Holder.app/Contents/Frameworks", 0);
            makeBundle("/Applications/Bound.app", 0);
            makeFileOwned("/var/db/receipts/com.example.bound.bom", 0);
            if (!bindOver(guarded, "/Applications/Holder.app/Contents/Frameworks") ||
                !bindOver(guarded, "/Applications/Bound.app") ||
                !bindOver(guarded + "/passwd", "/var/db/receipts/com.example.bound.bom"))
                return std::vector<std::string>{"skip: cannot bind"};
            std::vector<std::string> lines{outcome(moveToTrash("/Applications/Holder.app", tester.uid, tester.gid))};
            lines.push_back("bundle: " + std::to_string(ownerOf(trash + "/Holder.app/Contents/Info.plist")));
            // The guarded folder is reached through the moved bundle.
            std::string inside;
            for (const char* part : {"", "/passwd", "/keys", "/keys/key"})
                inside += (inside.empty() ? "" : " ") + std::to_string(ownerOf(trash + "/Holder.app/Contents/Frameworks" + part));
            lines.push_back("bound inside: " + inside);
            lines.push_back(outcome(moveToTrash("/Applications/Bound.app", tester.uid, tester.gid)));
            lines.push_back("bound bundle where it was: " + std::to_string(exists("/Applications/Bound.app/passwd")));
            lines.push_back(outcome(moveReceiptToTrash("/var/db/receipts/com.example.bound.bom", tester.uid, tester.gid)));
            lines.push_back("bound receipt where it was: " + std::to_string(exists("/var/db/receipts/com.example.bound.bom")));
            lines.push_back("guarded: " + guardedState());
            return lines;
        });
}

// Gives the exit code, or -1 when the child was ended by a signal or cannot be waited for. A wait
// that is merely interrupted is tried again.
int waitForChild(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes `text` with one write, as the files of /proc want it.
bool writeOnce(const std::string& path, const std::string& text) {
    const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    return file && ::write(file.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// In a forked child: makes a mount namespace of its own, as root or, with `asTheUser`, as the nomad
// himself in a user namespace of his own (as `unshare -Urm` does); binds the guarded folder over
// "evil" in the nomad's Trash there; and makes the nomad's home a link to that view through
// /proc/<pid>/root. Writes "ready" (or "skip: <why>") to `report`, then waits until `release` closes.
int prepareForeignView(bool asTheUser, int report, int release) {
    // Each failing step returns its own number from 90 to 97, which the parent reports as the
    // child's status. 0 means that the view was held until release or that a skip was reported.
    const std::string home = nomad.home;
    const std::string away = home + "-away";
    if (asTheUser) {
        // As the user's own processes are, so that he may write his namespace's maps.
        if (!dropPrivilegesTo(nomad.uid, nomad.gid) || ::prctl(PR_SET_DUMPABLE, 1) != 0 ||
            ::rename(home.c_str(), away.c_str()) != 0)
            return 90;
        // The user namespace gives the nomad the rights over mounts that the mount namespace
        // needs, but only inside it.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            const std::string skip =
                std::string("skip: the kernel refuses an unprivileged user namespace here: ") + std::strerror(errno);
            return ::write(report, skip.data(), skip.size()) > 0 ? 0 : 91;
        }
        // Maps id 0 inside to the nomad outside, for a range of one: a uid of 500 would give "0
        // 500 1". The kernel lets an unprivileged process write gid_map only after setgroups is
        // denied, which fixes that order.
        if (!writeOnce("/proc/self/uid_map", "0 " + std::to_string(nomad.uid) + " 1") ||
            !writeOnce("/proc/self/setgroups", "deny") ||
            !writeOnce("/proc/self/gid_map", "0 " + std::to_string(nomad.gid) + " 1"))
            return 92;
    } else if (::rename(home.c_str(), away.c_str()) != 0 || ::unshare(CLONE_NEWNS) != 0) {
        return 93;
    }
    // Makes every mount private, or the bind below could spread to the namespace the helper runs
    // in and would no longer be a foreign view.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 94;
    if (!bindOver(guarded, away + "/.Trash/evil")) return 95;
    // A path below /proc/<pid>/root is resolved in the mounts of that process. For process 77 the
    // link leads to /proc/77/root plus the renamed home, and there evil is the guarded folder.
    const std::string view = "/proc/" + std::to_string(::getpid()) + "/root" + away;
    // The link lies on the disk that both namespaces share, so the helper finds it in place of the
    // home, while the bind exists only in this namespace.
    if (::symlink(view.c_str(), home.c_str()) != 0) return 96;
    if (::write(report, "ready", 5) != 5) return 97;
    char byte = 0;
    // The child must stay alive, since /proc/<pid>/root goes away with it. The read gives 0 once
    // the parent has closed the last write end.
    while (::read(release, &byte, 1) > 0) {
    }
    return 0;
}

// The helper asked by the nomad while his home leads into the foreign view of `prepareForeignView`.
std::vector<std::string> askThroughAForeignView(bool asTheUser) {
    makeGuardedFolder();
    makeFolderOwned(std::string(nomad.home) + "/.Trash", nomad.uid, 0700);
    makeFolderOwned(std::string(nomad.home) + "/.Trash/evil", nomad.uid);
    makeBundle("/Applications/Example.app", 0);
    int reportPipe[2];
    int releasePipe[2];
    if (::pipe2(reportPipe, O_CLOEXEC) != 0 || ::pipe2(releasePipe, O_CLOEXEC) != 0)
        return {"skip: no pipes"};
    UniqueFd reportRead(reportPipe[0]), reportWrite(reportPipe[1]);
    UniqueFd releaseRead(releasePipe[0]), releaseWrite(releasePipe[1]);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child's own copy of the write end has to go, or its read would wait for an end of
        // file that can never come.
        releaseWrite.reset();
        reportRead.reset();
        ::_exit(prepareForeignView(asTheUser, reportWrite.get(), releaseRead.get()));
    }
    // The parent gives up its copy too, so that the read below returns 0 when the child ends
    // without a report instead of blocking.
    reportWrite.reset();
    releaseRead.reset();
    char text[256] = {};
    // Waits until the view stands or has failed. A failed fork leaves the report empty and ends in
    // the message about the view.
    const ssize_t length = child > 0 ? ::read(reportRead.get(), text, sizeof text - 1) : -1;
    const std::string report(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    std::vector<std::string> lines;
    if (report == "ready") {
        // Asked while the child still holds the view. The three requests are made for the nomad's
        // own ids and are expected to stop at his home folder.
        lines = {"helper reclaims: " + helperAnswer(nomad, "evil", true),
                 "helper deletes: " + helperAnswer(nomad, "evil", false),
                 "moves: " + outcome(moveToTrash("/Applications/Example.app", nomad.uid, nomad.gid))};
    }
    // Lets the child end; waiting for it before this would block both sides.
    releaseWrite.reset();
    const int status = child > 0 ? waitForChild(child) : -1;
    if (report.rfind("skip: ", 0) == 0) return {report};
    // A bind that failed, for example, gives status 95.
    if (report != "ready") return {"the view was not prepared (status " + std::to_string(status) + ")"};
    // Read through the test's own mounts. A changed owner or a deleted file would show here too,
    // because both views lead to the same files on disk.
    lines.push_back("guarded: " + guardedState());
    lines.push_back("bundle where it was: " + std::to_string(exists("/Applications/Example.app/Contents")));
    return lines;
}

// Reclaim, delete and move are expected to give the same sentence: what is refused is the home,
// whatever was asked.
const std::string outsideTheView = "Your home folder lies outside the system's own view of the disk; refusing for safety.";

// Root makes the mount namespace here, without a user namespace, so this case does not depend on
// the kernel granting those to ordinary users.
TEST(MountBoundary, AHomeLinkedIntoAnotherNamespaceIsRefused) {
    RUN_IN_PRIVATE_ROOT(({"helper reclaims: " + outsideTheView, "helper deletes: " + outsideTheView,
                          "moves: error: " + outsideTheView, "guarded: " + untouched, "bundle where it was: 1"}),
                        { return askThroughAForeignView(false); });
}

// The whole route of a user who may not mount anything in the system's namespace.
TEST(MountBoundary, AUserWhoBindsInHisOwnNamespaceGainsNothing) {
    RUN_IN_PRIVATE_ROOT(({"helper reclaims: " + outsideTheView, "helper deletes: " + outsideTheView,
                          "moves: error: " + outsideTheView, "guarded: " + untouched, "bundle where it was: 1"}),
                        { return askThroughAForeignView(true); });
}

}  // namespace
}  // namespace corvanta
