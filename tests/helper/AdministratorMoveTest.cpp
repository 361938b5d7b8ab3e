// The administrator mover of the application, run in the private root: its command runs as root
// while the user's own processes may change the user's Trash.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "kit/removal/ElevatedTrashCommand.h"
#include "kit/removal/ElevatedTrashMover.h"
#include "kit/removal/HelperTrashFolder.h"
#include "kit/removal/TrashService.h"
#include "kit/trash/TrashLocator.h"
#include "kit/trash-changes/AppTrashMutator.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/UniqueFd.h"
#include "testing/ChildProcess.h"
#include "tests/helper/PrivateRoot.h"
#include "tests/helper/RootFixtures.h"

namespace corvanta {
namespace {

// The tester's own Trash, as an absolute path. promptMover() hands it over explicitly, so the
// tests that use it do not depend on $HOME, while the test about the spelling of the home leaves
// it out and sets HOME instead.
const std::string trash = std::string(tester.home) + "/.Trash";

// The administrator prompt: the command runs once as root, after `whileThePromptIsUp`.
class RacedPrompt final : public PrivilegedShellRunning {
public:
    explicit RacedPrompt(std::function<void()> whileThePromptIsUp) : whileThePromptIsUp_(std::move(whileThePromptIsUp)) {}

    // The hook runs first and in the calling process, so inside asTheUser() it acts with the
    // user's effective identity. The mover has already built `command` by then, and whatever the
    // hook changes on disk is what the command meets when it starts as root.
    Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string& command, const Started& = {}) override {
        whileThePromptIsUp_();
        const int status = runInChild([&] {
            // Only the effective ids are the user's; the real and saved ones are still 0, which is
            // what allows the step back to root. All three are set, so the shell starts as plain
            // root and not with a mixture of ids. The exit status 90 means this step failed.
            if (::setresgid(0, 0, 0) != 0 || ::setresuid(0, 0, 0) != 0) return 90;
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // execl() returns only when it fails, so 91 says that the shell never started and
            // cannot be confused with the status 1 of a refused move.
            return 91;
        });
        // The caller learns no more than success or a status number; the reason a move was refused
        // has to be found by the mover itself.
        if (status == 0) return Done{};
        return fail(PrivilegedRemovalError::executionFailed("status " + std::to_string(status)));
    }

private:
    std::function<void()> whileThePromptIsUp_;
};

// The application's mover with the bundle's rename step (or a stand-in for it), into the tester's Trash.
ElevatedTrashMover promptMover(PrivilegedShellRunning& prompt, const std::string& renameProgram = privateTrashRenameExecutable) {
    // The prompt is passed on as an abstract interface, so it has to outlive the mover made here;
    // each test declares the prompt first.
    return {.runner = prompt, .renameProgram = renameProgram, .trashDirectory = FileURL::directory(trash)};
}

TEST(AdministratorMove, ALinkPutAtTheChosenTrashNameNeitherRedirectsTheMoveNorPassesForIt) {
    const auto run = runInPrivateRoot([] {
        // The bundle belongs to root, which is what makes this a case for the administrator prompt
        // and not for an ordinary move by the user.
        makeBundle("/Applications/Example.app", 0);
        makeFolderOwned(trash, tester.uid, 0700);
        const std::string outcome = runAs(0, 0, [] {
            // The application runs as the user; the prompt's command is the only thing run as root.
            if (::setegid(tester.gid) != 0 || ::seteuid(tester.uid) != 0) return std::string("cannot become the user");
            // The name Example.app is still free when the mover chooses it; the link appears there
            // just before the command runs. A move that followed the link would land in
            // /etc/Example.app, and a check that merely asks whether something now has the chosen
            // name would take the link for the bundle.
            RacedPrompt prompt([] { ::symlink("/etc", (trash + "/Example.app").c_str()); });
            const ElevatedTrashMover mover = promptMover(prompt);
            const auto operations = mover.moveToTrash({FileURL::directory("/Applications/Example.app")});
            if (operations.size() != 1) return std::string("not one operation");
            return operations[0].succeeded ? "moved to " + operations[0].trashedURL->path
                                           : "failed: " + operations[0].errorDescription.value_or("");
        });
        // These facts are read by the root body after the mover has finished, so its own report is
        // compared with what the file system shows. The booleans print as 0 or 1.
        return std::vector<std::string>{outcome, "moved into /etc: " + std::to_string(exists("/etc/Example.app")),
                                        "still in /Applications: " + std::to_string(exists("/Applications/Example.app")),
                                        "owner of /etc: " + std::to_string(ownerOf("/etc"))};
    });
    // With a skip reason there are no results to judge. Otherwise all lines are compared at once,
    // so a setup that returned early, such as "cannot mount", shows up as a mismatch carrying its
    // own text.
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    EXPECT_EQ(run.lines, (std::vector<std::string>{"failed: " + std::string(ElevatedTrashMover::incompleteSentence),
                                                   "moved into /etc: 0", "still in /Applications: 1",
                                                   "owner of /etc: 0"}));
}

// Runs `body` with the user's effective identity, as the application runs; root stays the saved one.
std::string asTheUser(const std::function<std::string()>& body) {
    // The group is changed before the user, because after seteuid() the process no longer has the
    // privilege to take on a group that is not already one of its own. Real and saved ids stay 0,
    // so the prompts and the put-back can become root again.
    return runAs(0, 0, [&] {
        if (::setegid(tester.gid) != 0 || ::seteuid(tester.uid) != 0) return std::string("cannot become the user");
        return body();
    });
}

// One line for either result: the original path, then the path in the Trash on success or the
// error sentence on failure. trashedURL is read only when the operation succeeded.
std::string outcomeOf(const TrashOperation& operation) {
    return operation.originalURL.path + " -> " +
           (operation.succeeded ? operation.trashedURL->path : operation.errorDescription.value_or(""));
}

// Mounts an empty tmpfs over `path`. The child takes on root, so this also works from a hook that
// runs as the user, and the mount outlives the child because a forked process shares its parent's
// mount namespace. A tmpfs has a device number of its own, so a rename into or out of it fails
// instead of moving anything.
bool mountVolume(const std::string& path) {
    return runInChild([&] {
        if (::setresgid(0, 0, 0) != 0 || ::setresuid(0, 0, 0) != 0) return 90;
        return ::mount("corvanta-other-volume", path.c_str(), "tmpfs", 0, "mode=0755") == 0 ? 0 : 91;
    }) == 0;
}

// The same rule is tried at three points: in the mover before it asks, in the command without the
// mover, and in the mover when the volumes part while the prompt is up.
TEST(AdministratorMove, NothingIsEverCopiedToAnotherVolume) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> lines;
        makeFolderOwned(trash, tester.uid, 0700);
        // The mount comes before the bundle is made in it. The other way round, Away.app would lie
        // hidden below the tmpfs and on the same volume as the Trash.
        if (!mountVolume("/Applications/Utilities")) return std::vector<std::string>{"cannot mount"};
        makeBundle("/Applications/Utilities/Away.app", 0);
        makeBundle("/Applications/Late.app", 0);

        // Refused before the prompt.
        lines.push_back(asTheUser([] {
            // The count tells a refusal made without asking from one made after the command
            // failed; both could carry the same sentence. The expected value is 0.
            int prompts = 0;
            RacedPrompt prompt([&] { ++prompts; });
            const ElevatedTrashMover mover = promptMover(prompt);
            const auto operations = mover.moveToTrash({FileURL::directory("/Applications/Utilities/Away.app")});
            return outcomeOf(operations.at(0)) + " (prompts: " + std::to_string(prompts) + ")";
        }));
        // The command on its own, as root, refuses the move across devices.
        const std::string command = ElevatedTrashCommand::command({{"/Applications/Utilities/Away.app", trash + "/Away.app"}},
                                                                  tester.uid, tester.gid, privateTrashRenameExecutable);
        // This body is already root, so the child needs no change of ids. Nothing has checked the
        // volumes beforehand here, so the refusal with status 1 has to come from the command.
        lines.push_back("command status: " + std::to_string(runInChild([&] {
                            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
                            return 91;
                        })));
        // The Trash becomes another volume while the prompt is up.
        lines.push_back(asTheUser([] {
            // When the mover looks before prompting, Late.app and the Trash are still on one
            // volume, so the prompt does appear. The prompt reports just a status, yet the
            // expected sentence names the other volume, so the cause has to be found by looking
            // again after the command failed.
            RacedPrompt prompt([] { mountVolume(trash); });
            const ElevatedTrashMover mover = promptMover(prompt);
            return outcomeOf(mover.moveToTrash({FileURL::directory("/Applications/Late.app")}).at(0));
        }));
        // A file deep inside the bundle is looked for, not just the bundle folder, so a bundle
        // that had been partly emptied would not count as left in place.
        lines.push_back("Away.app where it was: " + std::to_string(exists("/Applications/Utilities/Away.app/Contents/Info.plist")));
        lines.push_back("Late.app where it was: " + std::to_string(exists("/Applications/Late.app/Contents/Info.plist")));
        lines.push_back("Trash entries: " + std::to_string(entriesOf(trash).size()));
        ::umount(trash.c_str());
        // The mounted tmpfs hid the real Trash folder, so both layers are counted: first the
        // volume on top, then, once it is unmounted, the folder below. A copy could have landed in
        // either.
        lines.push_back("Trash entries below the mount: " + std::to_string(entriesOf(trash).size()));
        return lines;
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "/Applications/Utilities/Away.app -> 'Away.app' is on another volume than your Trash, so it can't be moved "
        "there. (prompts: 0)",
        "command status: 1",
        "/Applications/Late.app -> 'Late.app' is on another volume than your Trash, so it can't be moved there.",
        "Away.app where it was: 1",
        "Late.app where it was: 1",
        "Trash entries: 0",
        "Trash entries below the mount: 0",
    }));
}

// A full round trip: the move under the prompt, the origin built from the operation it returns,
// then the put-back from that origin. The bundle has to be back at its old path with nothing left
// in the Trash.
TEST(AdministratorMove, OnOneVolumeTheMoveIsRecordedWithItsOriginAndPutBack) {
    const auto run = runInPrivateRoot([] {
        makeBundle("/Applications/Example.app", 0);
        makeFolderOwned(trash, tester.uid, 0700);
        std::vector<std::string> lines{asTheUser([] {
            RacedPrompt prompt([] {});
            const ElevatedTrashMover mover = promptMover(prompt);
            const TrashOperation moved = mover.moveToTrash({FileURL::directory("/Applications/Example.app")}).at(0);
            // The move also hands the bundle over: it was made for uid 0 and has to belong to the
            // tester, uid 4242, once it is in the Trash.
            std::string line = outcomeOf(moved) + ", owned by " + std::to_string(ownerOf(trash + "/Example.app"));
            // A failed move has no trashedURL, and the lines below dereference it.
            if (!moved.succeeded) return line;
            // The history's origin of the Trash row, as the application reads it; /Applications is root's.
            const Date now = std::chrono::system_clock::now();
            // The map is keyed by the name in the Trash, not by the path: here "Example.app" leads
            // to "/Applications/Example.app". The row below takes its name from the same URL, so
            // the two match.
            const HistoryOriginMap origins{
                {moved.trashedURL->lastPathComponent(), HistoryPutBackOrigin{moved.originalURL.path, now}}};
            LeftoverRow row;
            row.path = moved.trashedURL->path;
            row.name = moved.trashedURL->lastPathComponent();
            row.dateTrashed = now;
            // Putting the bundle back writes into /Applications, which the user may not do. The
            // user id returns first this time, so that the group is changed with root's privilege
            // again.
            if (::seteuid(0) != 0 || ::setegid(0) != 0) return line + "; cannot become root again";
            const auto outcomes = AppTrashMutator::putBack({row}, origins, nullptr, {{trash, "/", true}}, std::nullopt);
            return line + "; put back: " + BulkRestoreSummary::single(outcomes.at(0).second, outcomes.at(0).first);
        })};
        lines.push_back("back in /Applications: " + std::to_string(exists("/Applications/Example.app/Contents/Info.plist")));
        lines.push_back("Trash entries: " + std::to_string(entriesOf(trash).size()));
        return lines;
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "/Applications/Example.app -> " + trash + "/Example.app, owned by 4242; put back: Put 'Example.app' back to "
        "/Applications.",
        "back in /Applications: 1",
        "Trash entries: 0",
    }));
}

// The command on its own as root: its exit status and what it said.
std::string runCommandAsRoot(const std::string& command) {
    // The caller has to be root already, since no ids are changed here. Each run truncates the
    // same file, so the text returned belongs to this command alone.
    const std::string errors = "/tmp/command-errors";
    const int status = runInChild([&] {
        // The descriptor itself is closed on exec, but dup2() gives standard error a copy without
        // that flag, so the shell and the programs it starts write into the file. The exit status
        // 92 means the redirection failed, 91 that the shell did not start.
        UniqueFd output(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!output || ::dup2(output.get(), STDERR_FILENO) < 0) return 92;
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        return 91;
    });
    // A silent command and an unreadable error file both give an empty text, so a successful run
    // reads "status 0: " with nothing after it.
    return "status " + std::to_string(status) + ": " + readFile(errors, 4096).valueOr("");
}

// lstat() does not follow a link, so a link put in place of a bundle gives the link's own number.
// An equal number before and after tells that the very same folder is still there, which a copy
// that was put back under the old name would not satisfy. The result is 0 when nothing is found.
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// One device, two mounts: a rename between them fails, and nothing may copy instead.
TEST(AdministratorMove, ABindMountedTrashGetsNoCopy) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> lines;
        makeBundle("/Applications/Example.app", 0);
        makeFolderOwned(trash, tester.uid, 0700);
        // The Trash is bound onto itself: the same folder, now reached through a second mount.
        // Linux refuses a rename between two mounts even when both show one file system.
        if (::mount(trash.c_str(), trash.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return std::vector<std::string>{"cannot bind the Trash"};
        struct stat trashInfo {}, applicationsInfo {};
        ::stat(trash.c_str(), &trashInfo);
        ::stat("/Applications", &applicationsInfo);
        // This line guards the premise of the test. With equal device numbers, comparing st_dev
        // alone could not tell that the move is impossible.
        lines.push_back("one device: " + std::to_string(trashInfo.st_dev == applicationsInfo.st_dev));
        const ino_t bundle = inodeOf("/Applications/Example.app");

        lines.push_back(asTheUser([] {
            int prompts = 0;
            RacedPrompt prompt([&] { ++prompts; });
            // failureReason.value() throws when no reason was given, so a refusal without one
            // cannot pass. The prompt count has to stay 0, as for a real second volume.
            const TrashOperation refused = promptMover(prompt).moveToTrash({FileURL::directory("/Applications/Example.app")}).at(0);
            return outcomeOf(refused) + " (" + std::string(toString(refused.failureReason.value())) +
                   ", prompts: " + std::to_string(prompts) + ")";
        }));
        // The same move without the mover in front: the rename step has to notice the mounts by
        // itself and say so on standard error.
        lines.push_back(runCommandAsRoot(ElevatedTrashCommand::command(
            {{"/Applications/Example.app", trash + "/Example.app"}}, tester.uid, tester.gid, privateTrashRenameExecutable)));
        lines.push_back("the same bundle where it was: " + std::to_string(inodeOf("/Applications/Example.app") == bundle));
        lines.push_back("Trash entries: " + std::to_string(entriesOf(trash).size()));
        ::umount(trash.c_str());
        lines.push_back("Trash entries below the mount: " + std::to_string(entriesOf(trash).size()));
        return lines;
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "one device: 1",
        "/Applications/Example.app -> 'Example.app' is on another volume than your Trash, so it can't be moved there. "
        "(other, prompts: 0)",
        "status 1: corvanta-trash-rename: The item and your Trash are on different mounts; nothing was copied.\n",
        "the same bundle where it was: 1",
        "Trash entries: 0",
        "Trash entries below the mount: 0",
    }));
}

// A child in a mount namespace of its own, standing still until dropped: its /proc/<pid>/root shows
// the same folders through other mounts.
class ForeignNamespace {
public:
    // Two pipes order the two processes. The child reports one byte once it has its own mount
    // namespace, and the constructor waits for it, so view() never hands out a path that still
    // shows the parent's mounts. The second pipe keeps the child waiting. When any step fails,
    // pid_ ends up not above 0 and view() is empty.
    ForeignNamespace() {
        int report[2];
        int release[2];
        if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
        UniqueFd reportRead(report[0]), reportWrite(report[1]), releaseRead(release[0]);
        release_.reset(release[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The child inherited the writing end too. If it kept that copy, its own read below
            // would never see the end of the pipe and it would never leave.
            release_.reset();
            // After a failed unshare() nothing is written, and the exit closes the pipe, which the
            // parent sees as a read of 0 bytes.
            if (::unshare(CLONE_NEWNS) != 0 || ::write(reportWrite.get(), "r", 1) != 1) ::_exit(1);
            char byte = 0;
            // Nobody writes to this pipe. The read blocks until the parent closes its end, then
            // returns 0 and the child exits.
            while (::read(releaseRead.get(), &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        // The parent gives up its writing end before it reads; otherwise a child that died without
        // reporting would leave it waiting for a byte that only it could still send.
        reportWrite.reset();
        char byte = 0;
        if (pid_ > 0 && ::read(reportRead.get(), &byte, 1) != 1) pid_ = -1;
    }
    ~ForeignNamespace() {
        // The pipe has to be closed before the wait, because the child exits only when it sees the
        // end of it. In the opposite order both would wait for each other.
        release_.reset();
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // One object owns the child and the pipe that releases it. Deleting the copies also rules out
    // moves, so the child is waited for once.
    ForeignNamespace(const ForeignNamespace&) = delete;
    ForeignNamespace& operator=(const ForeignNamespace&) = delete;
    // The path by which root reaches `path` of this namespace; empty when there is none.
    std::string view(const std::string& path) const {
        // For a child with pid 57, view("/Users/tester/.Trash") is
        // "/proc/57/root/Users/tester/.Trash": the same folder, reached through the mounts of the
        // child's namespace.
        return pid_ > 0 ? "/proc/" + std::to_string(pid_) + "/root" + path : std::string();
    }

private:
    UniqueFd release_;
    pid_t pid_ = -1;
};

// The command as root: nothing on another mount than the Trash is moved or given to the user, and no
// Trash entered through another namespace is moved into, even where it is the same folder.
TEST(AdministratorMove, TheCommandNeverCrossesAMount) {
    // One guarded folder of root's is bound in two places, inside a bundle and over a whole
    // bundle. A change of owner through either mount would reach /Library/Guarded itself, which is
    // why its owner and that of its file are read again at the end.
    const auto run = runInPrivateRoot([] {
        makeFolderOwned(trash, tester.uid, 0700);
        makeFolderOwned("/Library", 0);
        makeFolderOwned("/Library/Guarded", 0);
        makeFileOwned("/Library/Guarded/passwd", 0);
        makeBundle("/Applications/Holder.app", 0);
        makeFolderOwned("/Applications/Holder.app/Contents/Frameworks", 0);
        makeBundle("/Applications/Bound.app", 0);
        makeBundle("/Applications/Example.app", 0);
        // Both mount points have to exist first. From here on, the path Bound.app shows the
        // guarded folder and no longer the bundle made above.
        if (::mount("/Library/Guarded", "/Applications/Holder.app/Contents/Frameworks", nullptr, MS_BIND, nullptr) != 0 ||
            ::mount("/Library/Guarded", "/Applications/Bound.app", nullptr, MS_BIND, nullptr) != 0)
            return std::vector<std::string>{"cannot bind"};
        const auto move = [](const std::string& name) {
            return runCommandAsRoot(ElevatedTrashCommand::command({{"/Applications/" + name, trash + "/" + name}},
                                                                  tester.uid, tester.gid, privateTrashRenameExecutable));
        };
        // A folder that merely contains a mount can be renamed, and the mount travels with it. So
        // this move succeeds, and what is tested is how far the change of owner goes.
        std::vector<std::string> lines{"a bundle holding a mount: " + move("Holder.app")};
        lines.push_back("its own file: " + std::to_string(ownerOf(trash + "/Holder.app/Contents/Info.plist")));
        // Read through the new path, the mounted folder and its file still have to be root's, "0
        // 0", while Info.plist beside them has become the tester's. The handover stops at the edge
        // of the mount.
        lines.push_back("the mount in it: " + std::to_string(ownerOf(trash + "/Holder.app/Contents/Frameworks")) + " " +
                        std::to_string(ownerOf(trash + "/Holder.app/Contents/Frameworks/passwd")));
        lines.push_back("a bundle that is a mount: " + move("Bound.app"));
        const ForeignNamespace foreign;
        // With an empty view the command below would enter some other folder or none, and its
        // refusal would prove nothing about namespaces.
        if (foreign.view("/").empty()) return std::vector<std::string>{"no other namespace"};
        const std::string user = std::to_string(tester.uid) + " " + std::to_string(tester.gid) + " ";
        // The rename step is called here without the command that normally enters the Trash, so
        // that the folder can be entered by the foreign path. It gets the user and group ids, the
        // Trash path, the item and the new name. Its working directory is the right folder on
        // another mount, and that alone has to be enough for a refusal.
        lines.push_back("a Trash entered through another namespace: " +
                        runCommandAsRoot("cd -P -- " + foreign.view(trash) + " && " + privateTrashRenameExecutable + " " +
                                         user + trash + " /Applications/Example.app Example.app"));
        lines.push_back("Example.app where it was: " + std::to_string(exists("/Applications/Example.app/Contents")));
        // The names are listed, not counted, so that Holder.app is seen to be the one bundle that
        // arrived.
        lines.push_back("Trash entries: " + testing::PrintToString(entriesOf(trash)));
        lines.push_back("guarded: " + std::to_string(ownerOf("/Library/Guarded")) + " " +
                        std::to_string(ownerOf("/Library/Guarded/passwd")));
        return lines;
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "a bundle holding a mount: status 0: ",
        "its own file: 4242",
        "the mount in it: 0 0",
        "a bundle that is a mount: status 1: corvanta-trash-rename: The item and your Trash are on different mounts; "
        "nothing was copied.\n",
        "a Trash entered through another namespace: status 1: corvanta-trash-rename: The folder entered is not your "
        "Trash folder; nothing was moved.\n",
        "Example.app where it was: 1",
        "Trash entries: { \"Holder.app\" }",
        "guarded: 0 0",
    }));
}

constexpr char pausedMarker[] = "/tmp/rename-paused";
constexpr char renameGate[] = "/tmp/rename-gate";
constexpr char pausedRename[] = "/opt/corvanta/paused-rename";

// A stand-in for the rename step that stops until the gate opens, then runs the real one.
void makePausedRename() {
    ::mkfifo(renameGate, 0666);
    ::chmod(renameGate, 0666);
    // The script creates the marker, waits for a line from the gate, then replaces itself with the
    // real step. Since exec keeps the working directory, the arguments and the exit status, the
    // real step goes on in the folder that the command had entered before the pause.
    const std::string script = std::string("#!/bin/sh\n: > ") + pausedMarker + "\nread go < " + renameGate +
                               "\nexec " + privateTrashRenameExecutable + " \"$@\"\n";
    [[maybe_unused]] const auto written = writeFileAtomically(pausedRename, script, 0755);
}

// The administrator prompt whose command waits in the paused rename step while `meanwhile` runs as
// the caller; then the step goes on.
class PausedPrompt final : public PrivilegedShellRunning {
public:
    explicit PausedPrompt(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}

    // Forks by itself because the caller has to act while the command is still running. The order
    // is: wait for the marker, run `meanwhile_`, open the gate, collect the exit status.
    Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string& command, const Started& = {}) override {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setresgid(0, 0, 0) != 0 || ::setresuid(0, 0, 0) != 0) ::_exit(90);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(91);
        }
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!exists(pausedMarker)) {
            if (::waitpid(child, &status, WNOHANG) == child) return ended(status);
            // A command that neither pauses nor ends would hold up the test for good, so after 60
            // seconds it is killed and collected.
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return fail(PrivilegedRemovalError::executionFailed("the command never paused"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The command has entered the Trash and has not renamed anything yet. `meanwhile_` runs
        // with the caller's effective identity, so it can change just what the user could.
        meanwhile_();
        // The marker is written before the script opens the gate, so this open may come first;
        // opening a FIFO for writing then blocks until the reader is there. The caller may be the
        // user, which is why the gate was made writable for everyone.
        UniqueFd gate(::open(renameGate, O_WRONLY | O_CLOEXEC));
        // The newline completes the line that `read` in the script waits for.
        if (gate) [[maybe_unused]] const auto written = ::write(gate.get(), "go\n", 3);
        gate.reset();
        ::waitpid(child, &status, 0);
        return ended(status);
    }

private:
    static Result<Done, PrivilegedRemovalError> ended(int status) {
        // A command killed by a signal counts as a failure too. The text carries the raw wait
        // status, so an exit code of 1 reads as "status 256" here.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Done{};
        return fail(PrivilegedRemovalError::executionFailed("status " + std::to_string(status)));
    }
    std::function<void()> meanwhile_;
};

// Done by the user: the Trash folder goes aside and a link to /etc takes its place.
void swapTrashForALink() {
    ::rename(trash.c_str(), (trash + "-aside").c_str());
    ::symlink("/etc", trash.c_str());
}

// The same swap happens at two moments: before the command has looked at the Trash path at all,
// and after it has entered the folder behind it. In both, the bundle must neither reach /etc nor
// the folder that was set aside.
TEST(AdministratorMove, ATrashSwappedForALinkIsNeverMovedInto) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> lines;
        makeBundle("/Applications/Example.app", 0);
        makePausedRename();
        const ino_t bundle = inodeOf("/Applications/Example.app");
        const struct {
            const char* when;
            std::function<std::string()> move;  // as the user
        } cases[] = {
            {"while the prompt is up",
             [] {
                 RacedPrompt prompt(swapTrashForALink);
                 return outcomeOf(promptMover(prompt).moveToTrash({FileURL::directory("/Applications/Example.app")}).at(0));
             }},
            {"after the command entered the Trash",
             [] {
                 PausedPrompt prompt(swapTrashForALink);
                 return outcomeOf(promptMover(prompt, pausedRename).moveToTrash({FileURL::directory("/Applications/Example.app")}).at(0));
             }},
        };
        for (const auto& c : cases) {
            // Each case starts with a fresh, empty Trash folder; the end of the loop removes the
            // link and the folder set aside to make room for it.
            makeFolderOwned(trash, tester.uid, 0700);
            lines.push_back(std::string(c.when) + ": " + asTheUser(c.move));
            // After the swap the Trash path leads to /etc, so the user's real folder is counted
            // under its new name, "-aside".
            lines.push_back("in /etc: " + std::to_string(exists("/etc/Example.app")) +
                            ", the same bundle where it was: " + std::to_string(inodeOf("/Applications/Example.app") == bundle) +
                            ", in the Trash: " + std::to_string(entriesOf(trash + "-aside").size()) +
                            ", owner of /etc: " + std::to_string(ownerOf("/etc")));
            ::unlink(trash.c_str());
            ::rmdir((trash + "-aside").c_str());
        }
        lines.push_back("the rename step ran: " + std::to_string(exists(pausedMarker)));
        return lines;
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    const std::string refused = "/Applications/Example.app -> " + std::string(ElevatedTrashMover::incompleteSentence);
    const std::string nothingMoved = "in /etc: 0, the same bundle where it was: 1, in the Trash: 0, owner of /etc: 0";
    EXPECT_EQ(run.lines, (std::vector<std::string>{"while the prompt is up: " + refused, nothingMoved,
                                                   "after the command entered the Trash: " + refused, nothingMoved,
                                                   "the rename step ran: 1"}));
}

// The prompt route with the home as $HOME spells it, and the normal route beside it.
TEST(AdministratorMove, AHomeReachedThroughALinkOrSpelledWithADotMovesAsAPlainHome) {
    // Each home is taken through three steps: a move under the prompt with its put-back, an
    // ordinary move by the user, and a prompt during which the Trash is swapped for a link. An
    // unusual spelling must neither block the first two nor open a way for the third.
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> lines;
        makeFolderOwned("/data", 0);
        makeFolderOwned("/data/home", 0);
        makeFolderOwned("/data/home/tester", tester.uid, 0700);
        ::symlink("/data/home", "/home");
        // Root's bundle, made again where a put-back left the user's.
        const auto rootsBundle = [] {
            // The put-back leaves a bundle that still belongs to the tester, so it is deleted and
            // built anew for root. The inode number returned identifies this particular bundle.
            std::filesystem::remove_all("/Applications/Example.app");
            makeBundle("/Applications/Example.app", 0);
            return inodeOf("/Applications/Example.app");
        };
        const struct {
            std::string home;       // as $HOME spells it
            std::string realTrash;  // where the user's Trash folder really is
        } homes[] = {{"/home/tester", "/data/home/tester/.Trash"}, {"/Users/tester/.", trash}};
        for (const auto& [home, realTrash] : homes) {
            makeFolderOwned(realTrash, tester.uid, 0700);
            ::setenv("HOME", home.c_str(), 1);
            rootsBundle();
            lines.push_back("HOME=" + home);
            lines.push_back(asTheUser([&] {
                RacedPrompt prompt([] {});
                // No trashDirectory is given, so the mover has to find the Trash from the HOME set
                // above.
                const ElevatedTrashMover mover{.runner = prompt, .renameProgram = privateTrashRenameExecutable};
                const TrashOperation moved = mover.moveToTrash({FileURL::directory("/Applications/Example.app")}).at(0);
                // The outcome shows the path as HOME spells it, while the owner is read through
                // the real path. Together they show that both lead to the same folder.
                std::string line = outcomeOf(moved) + ", owned by " + std::to_string(ownerOf(realTrash + "/Example.app"));
                if (!moved.succeeded) return line;
                // Put back from the Trash as the scan finds it, with the origin the history keeps.
                const auto roots = TrashLocator::discoverRoots(home, {}, tester.uid);
                const HistoryOriginMap origins{{moved.trashedURL->lastPathComponent(),
                                                HistoryPutBackOrigin{moved.originalURL.path, std::chrono::system_clock::now()}}};
                LeftoverRow row;
                row.name = moved.trashedURL->lastPathComponent();
                // The path is built from the discovered root and not taken from the move's result,
                // so the put-back also has to cope with the way TrashLocator spells this home.
                row.path = roots.at(0).path + "/" + row.name.str();
                row.dateTrashed = std::chrono::system_clock::now();
                if (::seteuid(0) != 0 || ::setegid(0) != 0) return line + "; cannot become root again";
                const auto outcomes = AppTrashMutator::putBack({row}, origins, nullptr, roots, std::nullopt);
                return line + "; put back: " + BulkRestoreSummary::single(outcomes.at(0).second, outcomes.at(0).first);
            }));
            // Here the whole identity is the user's and there is no prompt. The Trash path has to
            // keep the spelling of the home in the same way: "/Users/tester/./notes.txt" goes to
            // "/Users/tester/./.Trash/notes.txt".
            lines.push_back("the normal route: " + runAs(tester.uid, tester.gid, [&] {
                                const FileURL notes = FileURL::file(home + "/notes.txt");
                                if (!writeFileAtomically(notes.path, "x", 0644)) return std::string("cannot write");
                                return outcomeOf(TrashService{}.moveToTrash({notes}).at(0));
                            }));
            // The put-back above may have left the user's bundle, so the swap is tried on a new
            // one of root's.
            const ino_t bundle = rootsBundle();
            lines.push_back(asTheUser([&] {
                // The swap is made at the real path, so only the Trash folder itself turns into a
                // link; the spelling of the home stays as it was.
                RacedPrompt prompt([&] {
                    ::rename(realTrash.c_str(), (realTrash + "-aside").c_str());
                    ::symlink("/etc", realTrash.c_str());
                });
                const ElevatedTrashMover mover{.runner = prompt, .renameProgram = privateTrashRenameExecutable};
                return "a link swapped in during the prompt: " +
                       outcomeOf(mover.moveToTrash({FileURL::directory("/Applications/Example.app")}).at(0));
            }));
            lines.push_back("in /etc: " + std::to_string(exists("/etc/Example.app")) +
                            ", the same bundle where it was: " + std::to_string(inodeOf("/Applications/Example.app") == bundle) +
                            ", owner of /etc: " + std::to_string(ownerOf("/etc")));
            ::unlink(realTrash.c_str());
            ::rename((realTrash + "-aside").c_str(), realTrash.c_str());
            // The link is gone and the folder is back under its name. It holds just the file from
            // the normal route, since the first bundle was put back and the second never arrived.
            lines.push_back("Trash entries: " + testing::PrintToString(entriesOf(realTrash)));
        }
        return lines;
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    const std::string refused = "/Applications/Example.app -> " + std::string(ElevatedTrashMover::incompleteSentence);
    const std::string nothingMoved = "in /etc: 0, the same bundle where it was: 1, owner of /etc: 0";
    const std::string putBack = "; put back: Put 'Example.app' back to /Applications.";
    EXPECT_EQ(run.lines, (std::vector<std::string>{
        "HOME=/home/tester",
        "/Applications/Example.app -> /home/tester/.Trash/Example.app, owned by 4242" + putBack,
        "the normal route: /home/tester/notes.txt -> /home/tester/.Trash/notes.txt",
        "a link swapped in during the prompt: " + refused, nothingMoved,
        "Trash entries: { \"notes.txt\" }",
        "HOME=/Users/tester/.",
        "/Applications/Example.app -> /Users/tester/./.Trash/Example.app, owned by 4242" + putBack,
        "the normal route: /Users/tester/./notes.txt -> /Users/tester/./.Trash/notes.txt",
        "a link swapped in during the prompt: " + refused, nothingMoved,
        "Trash entries: { \"notes.txt\" }",
    }));
}

// Each call adds one line, in the order of the expected list. The homes are changed between the
// calls, so the order of the steps matters.
TEST(HelperTrashFolder, IsTheRealTrashOfTheRecordedHomeWhenThatHomeIsTheUsersOwn) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> lines;
        // An account without a usable Trash folder gives no value and is noted as "none".
        const auto note = [&](uid_t uid) { lines.push_back(helperTrashFolder(uid).value_or("none")); };
        note(tester.uid);
        note(homeless.uid);
        note(unknownUID);
        note(rootHomed.uid);
        // The home is moved away and a link takes its place. The folder behind the link still
        // belongs to the drifter, so the answer is the real path, /tmp/drifter-away/.Trash, and
        // not the recorded one.
        const std::string away = std::string(drifter.home) + "-away";
        ::rename(drifter.home, away.c_str());
        ::symlink(away.c_str(), drifter.home);
        note(drifter.uid);
        ::unlink(drifter.home);
        ::symlink("/var/root", drifter.home);
        // The same link now leads to root's home. It resolves just as well, but the folder is not
        // the drifter's own, so there is no Trash for it.
        note(drifter.uid);
        // This time a folder above the home becomes a link. It comes last because it changes what
        // /Users leads to for every lookup after it.
        makeFolderOwned("/data", 0);
        ::rename("/Users", "/data/Users");
        ::symlink("/data/Users", "/Users");
        note(tester.uid);
        return lines;
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    EXPECT_EQ(run.lines, (std::vector<std::string>{"/Users/tester/.Trash", "none", "none", "none",
                                                   "/tmp/drifter-away/.Trash", "none", "/data/Users/tester/.Trash"}));
}

}  // namespace
}  // namespace corvanta
