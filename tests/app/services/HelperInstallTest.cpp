/*
 * Installs, repairs and removes the helper's systemd job with real shell commands, and checks the
 * files, owners and links they leave behind. The fixture lays out an application bundle and a
 * logging systemctl in a temporary folder. Tests act through a new registrar per call, so what one
 * call knows of the last comes from disk. They then read the results through inUsrLocal and
 * inSystemUnits, and the order of service manager calls from the log. Tests that run commands need
 * root and skip without it, while the refusal tests check that no command is requested.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "app/services/LoginItemJobs.h"
#include "app/services/SystemdQuoting.h"
#include "app/services/SystemdRegistrar.h"
#include "kit/common/CommandRunner.h"
#include "platform/foundation/FileIO.h"
#include "platform/xpc/PeerTrust.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

constexpr const char* unitFolder = "/etc/systemd/system";
constexpr const char* helperUnit = "com.dwo.corvanta.helper.service";
constexpr const char* socketUnit = "com.dwo.corvanta.helper.socket";

// The administrator prompt, answered by a root shell in a private mount namespace where two
// folders of the test stand in for /etc/systemd/system and /usr/local: the command changes
// nothing of the machine, and what it leaves there stays for the next command and the test.
class NamespaceAdministrator final : public PrivilegedShellRunning {
public:
    // Exit status kept for a failed mount, so that it stands apart from the usual statuses of the
    // command under test.
    static constexpr int setUpFailed = 125;

    // Counts before running, so a failed command still counts as one prompt. The tests use the
    // count to show that nothing was asked for, or that one prompt covered a whole repair. The
    // started callback is not called.
    Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string& command, const Started& = {}) override {
        ++calls;
        const CommandResult result = run(command);
        if (result.status == 0) return Done{};
        return fail(PrivilegedRemovalError::executionFailed(result.output));
    }

    // Why the namespace cannot be made here; nothing when it can.
    std::optional<std::string> unavailable() const {
        if (::geteuid() != 0) return "mounting needs root";
        // Goes through the same script as a real command, so a refused bind mount is found here as
        // well as a refused namespace.
        const CommandResult probe = run("true");
        if (probe.status == 0) return std::nullopt;
        return "no private mount namespace: " + probe.output;
    }

    TemporaryFolder systemUnits;
    TemporaryFolder usrLocal;
    int calls = 0;

private:
    CommandResult run(const std::string& command) const {
        // The folders and the command arrive as $1, $2 and $3, with "sh" as $0, so none of them
        // needs quoting inside the script. If either mount fails the script exits before the
        // command, which would otherwise write to the real system folders. The eval runs in a
        // subshell, so an exit inside the command ends that subshell and its status becomes the
        // script's.
        const std::string script =
            "/bin/mount --bind \"$1\" /etc/systemd/system && /bin/mount --bind \"$2\" /usr/local || exit " +
            std::to_string(setUpFailed) + "\n(eval \"$3\")";
        return CommandRunner().runWithStatus(
            "/usr/bin/unshare", {"-m", "/bin/sh", "-c", script, "sh", systemUnits.path(), usrLocal.path(), command});
    }
};

struct Owner {
    uid_t uid;
    mode_t mode;  // permission bits and type
    friend bool operator==(const Owner&, const Owner&) = default;
};

Owner ownerOf(const std::string& path) {
    struct stat info {};
    // Uses lstat so that a link is reported as itself and not as its target. A missing path gives
    // mode 0, which equals no expected owner and fails the S_ISLNK checks.
    if (::lstat(path.c_str(), &info) != 0) return {static_cast<uid_t>(-1), 0};
    return {info.st_uid, info.st_mode};
}

class HelperInstallTest : public testing::Test {
protected:
    // Runs after the members below are initialised, so the paths and the job are ready. The
    // default systemctl accepts a start, and tests that need a refusal overwrite it.
    HelperInstallTest() {
        writeExecutable(client, "#!/bin/sh\n");
        writeExecutable(library, "a shared library\n");
        writeExecutable(job.rootCopy->source, "#!/bin/sh\n# the helper\n");
        writeSystemctl(0, "");
    }

    static void writeExecutable(const std::string& path, const std::string& text) {
        fixture::writeFile(path, text);
        (void)::chmod(path.c_str(), 0755);
    }
    // A stand-in for systemctl: logs its arguments and answers `start` with `status` and `message`.
    void writeSystemctl(int status, const std::string& message) {
        // Logs the arguments joined by spaces, one call per line. Only start prints the message
        // and takes the given status; other verbs end with 0. The message sits inside single
        // quotes in the script, so it must not contain one.
        writeExecutable(systemctl, "#!/bin/sh\necho \"$*\" >> '" + systemctlLog + "'\nif [ \"$1\" = start ]; then printf '%s\\n' '" +
                                       message + "' >&2; exit " + std::to_string(status) + "; fi\n");
    }
    // Replaces the two links to the running machine: the test whether systemd is running, and the
    // systemctl program. The rest of the registrar stays as systemJob made it.
    SystemdRegistrar registrar() {
        auto made = SystemdRegistrar::systemJob(job, unitFolder, administrator);
        made.serviceManagerRunning = [] { return true; };
        made.systemctlPath = systemctl;
        return made;
    }
    std::string inUsrLocal(const std::string& path) const {
        // Swaps the 10 characters of /usr/local for the mounted folder, so /usr/local/libexec
        // becomes that folder plus /libexec. The path must start with /usr/local, as nothing
        // checks it.
        return administrator.usrLocal.path() + path.substr(std::string("/usr/local").size());
    }
    std::string inSystemUnits(const std::string& name) const { return administrator.systemUnits.path() + "/" + name; }

    // Members are initialised in the order declared: the folder first, then the paths built from
    // it, then the job that takes the bundle and client paths. Reordering them would use strings
    // before they exist.
    TemporaryFolder folder;
    // The name holds what a unit file treats specially: spaces split arguments, % starts a
    // specifier and $ a variable. The ü adds a character outside ASCII. A quoting mistake then
    // shows in the ExecStart line.
    const std::string bundle = folder.path() + "/Apps 100% $HOME ü/Corvanta.app";
    const std::string client = bundle + "/Contents/MacOS/Corvanta";
    const std::string library = bundle + "/Contents/Frameworks/libCorvantaKit.so";
    const SystemdJob job = LoginItemJobs::helper(bundle, client);
    const std::string systemctl = folder.path() + "/systemctl";
    const std::string systemctlLog = folder.path() + "/systemctl.log";
    NamespaceAdministrator administrator;
};

TEST_F(HelperInstallTest, RefusedWhenUsersCouldChangeTheApplication) {
    // The folder holding the bundle is writable by everyone (a home folder or a build tree would do).
    ASSERT_EQ(::chmod((folder.path() + "/Apps 100% $HOME ü").c_str(), 0777), 0);
    // The message names the client program although its outer folder is what was opened, because a
    // writable folder lets anyone replace what lies below it. No skip is needed, since a temporary
    // folder that isn't root's is refused too.
    const auto refused = registrar().registerJob();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description,
              "Password-free removal needs Corvanta installed where only an administrator can change it, and " +
                  client + " is not.");
    EXPECT_EQ(administrator.calls, 0) << "nothing is asked for or written";
}

TEST_F(HelperInstallTest, RefusedWhenUsersCouldChangeCodeTheApplicationLoads) {
    // Without a root-controlled client the refusal would already name the client, and the library
    // cases would never be reached.
    if (!isRootControlledPath(client, PathKind::regularFile)) GTEST_SKIP() << "the temporary folder is not root's";
    const std::string contents = bundle + "/Contents";
    const std::string frameworks = contents + "/Frameworks";
    // Returns the change as a function to run later, inside the loop. An ASSERT in it leaves just
    // that function, so the loop goes on to the registration.
    const auto chmodded = [](const std::string& path, mode_t mode) {
        return [path, mode] { ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path; };
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string named;
    };
    // Each case breaks one thing in a bundle that is otherwise acceptable, and gives the path the
    // refusal must name: the file for a bad mode, owner or link, the folder when anyone can add to
    // it.
    const std::vector<Case> cases = {
        {"a library anyone may write", chmodded(library, 0666), library},
        {"a library of another user", [&] { ASSERT_EQ(::chown(library.c_str(), 4321, 0), 0); }, library},
        {"a library folder anyone may add to", chmodded(frameworks, 0777), frameworks},
        {"a link among the libraries",
         [&] { ASSERT_EQ(::symlink("/usr/lib/libfoo.so", (frameworks + "/libfoo.so").c_str()), 0); },
         frameworks + "/libfoo.so"},
        {"the program's folder open to all, as /tmp is", chmodded(contents + "/MacOS", 01777), contents + "/MacOS"},
        {"no library folder, where anyone could make one",
         [&] {
             // With Frameworks gone, the folder above it decides. The sticky bit in 01777 stops
             // users from deleting others' files but not from creating a Frameworks folder of
             // their own, so Contents is named.
             std::filesystem::remove_all(frameworks);
             ASSERT_EQ(::chmod(contents.c_str(), 01777), 0);
         },
         contents},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.change();
        const auto refused = registrar().registerJob();
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().description,
                  "Password-free removal needs Corvanta installed where only an administrator can change it, and " +
                      testCase.named + " is not.");
        // Back to a bundle only root can change.
        std::filesystem::remove_all(frameworks);
        // The library is written anew after its folder was removed, which also clears the foreign
        // owner, the open modes and the stray link. Contents and MacOS outlive the removal, so
        // their modes are set back separately below.
        writeExecutable(library, "a shared library\n");
        ASSERT_EQ(::chmod(contents.c_str(), 0755), 0);
        ASSERT_EQ(::chmod((contents + "/MacOS").c_str(), 0755), 0);
    }
    EXPECT_EQ(administrator.calls, 0) << "nothing is asked for or written";
}

TEST_F(HelperInstallTest, UnitStartsTheRootOwnedCopyThatIsRenewedAndRemovedWithIt) {
    if (const auto reason = administrator.unavailable()) GTEST_SKIP() << *reason;
    if (!isRootControlledPath(client, PathKind::regularFile)) GTEST_SKIP() << "the temporary folder is not root's";
    const std::string copy = LoginItemJobs::helperCopyPath;

    const auto registered = registrar().registerJob();
    ASSERT_TRUE(registered.ok()) << registered.error().description;
    const std::string service = readFile(inSystemUnits(helperUnit), 1 << 16).valueOr("");
    // The line must match from newline to newline: the root-owned copy is what starts, not the
    // program in the bundle, and the client path appears in its quoted form.
    EXPECT_NE(service.find("\nExecStart=\"" + copy + "\" --trusted-client " + SystemdQuoting::argument(client) + "\n"),
              std::string::npos)
        << service;
    const std::string socketFile = readFile(inSystemUnits(socketUnit), 1 << 16).valueOr("");
    EXPECT_NE(socketFile.find("\nRemoveOnStop=yes\n"), std::string::npos) << socketFile;
    EXPECT_EQ(readFile(inUsrLocal(copy), 1 << 16).valueOr(""), "#!/bin/sh\n# the helper\n");
    EXPECT_EQ(ownerOf(inUsrLocal(copy)), (Owner{0, S_IFREG | 0755}));
    EXPECT_EQ(ownerOf(inUsrLocal("/usr/local/libexec/corvanta")), (Owner{0, S_IFDIR | 0755}));
    EXPECT_EQ(ownerOf(inUsrLocal("/usr/local/libexec")), (Owner{0, S_IFDIR | 0755}));
    // The link that enables the socket is made by the command itself, as the log below has no
    // enable call.
    EXPECT_TRUE(S_ISLNK(ownerOf(inSystemUnits(std::string("sockets.target.wants/") + socketUnit)).mode));
    EXPECT_EQ(readFile(systemctlLog, 1 << 16).valueOr(""), std::string("daemon-reload\nstart -- ") + socketUnit + "\n");

    // systemd reads the units as written and finds the copy they name.
    if (::access("/usr/bin/systemd-analyze", X_OK) == 0) {
        const auto verified = administrator.runAsAdministrator(std::string("/usr/bin/systemd-analyze verify ") +
                                                               unitFolder + "/" + socketUnit + " " + unitFolder + "/" +
                                                               helperUnit);
        EXPECT_TRUE(verified.ok()) << verified.error().message;
    }

    // A new version is copied again; unregistering takes the copy away with the units.
    writeExecutable(job.rootCopy->source, "#!/bin/sh\n# the next helper\n");
    // Registering over an existing installation must replace the copy, not keep the one found
    // there.
    ASSERT_TRUE(registrar().registerJob().ok());
    EXPECT_EQ(readFile(inUsrLocal(copy), 1 << 16).valueOr(""), "#!/bin/sh\n# the next helper\n");
    ASSERT_TRUE(registrar().unregisterJob().ok());
    // Empty roots mean that the folders made on the way, such as libexec and sockets.target.wants,
    // went too.
    EXPECT_EQ(administrator.usrLocal.entries(), std::vector<std::string>{});
    EXPECT_EQ(administrator.systemUnits.entries(), std::vector<std::string>{});
}

// The lines the README gives for switching password-free removal off from a shell.
std::string readmeSwitchOffLines() {
    const std::string readme = readFile(CORVANTA_README, 1 << 20).valueOr("");
    const auto section = readme.find("switched off from a shell");
    // Each search starts from the last result, and a miss carries npos on to the check below. The
    // opening fence must carry no language name, because the search wants the backticks followed
    // directly by a newline. With the fence at 100 and the closing one at 180, the text is the 76
    // characters from 104.
    const auto open = readme.find("```\n", section);
    const auto close = readme.find("```\n", open + 4);
    if (section == std::string::npos || open == std::string::npos || close == std::string::npos) return {};
    return readme.substr(open + 4, close - open - 4);
}

// Every path below `root` with its type and permissions (and a link's target).
std::vector<std::string> treeOf(const std::string& root) {
    std::vector<std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // A folder of root's with mode 0755 gives a line such as "/libexec 0 16877", where 16877
        // is the decimal form of type and permissions together. File contents and times are not
        // compared.
        const Owner owner = ownerOf(entry.path());
        std::string line = entry.path().string().substr(root.size()) + " " + std::to_string(owner.uid) + " " +
                           std::to_string(owner.mode);
        if (entry.is_symlink()) line += " -> " + std::filesystem::read_symlink(entry.path()).string();
        tree.push_back(line);
    }
    // Directory iteration has no fixed order, so two equal trees could otherwise compare as
    // different.
    std::sort(tree.begin(), tree.end());
    return tree;
}

// Set up, updated and repaired, then switched off by the README's lines or by Corvanta: the folders
// setup made are gone, folders that were there before stay, empty or not.
TEST_F(HelperInstallTest, SwitchingOffLeavesTheSystemAsItWasBeforeSetup) {
    if (const auto reason = administrator.unavailable()) GTEST_SKIP() << *reason;
    if (!isRootControlledPath(client, PathKind::regularFile)) GTEST_SKIP() << "the temporary folder is not root's";
    const std::string readmeLines = readmeSwitchOffLines();
    // A README whose section can't be found gives an empty string, and the switch-off would then
    // run nothing. This stops the test with a clear cause.
    ASSERT_NE(readmeLines.find("systemctl daemon-reload\n"), std::string::npos) << readmeLines;
    const std::string otherTool = inUsrLocal("/usr/local/libexec/other/tool");
    const std::string otherLink = inSystemUnits("sockets.target.wants/other.socket");
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const std::vector<Case> cases = {
        {"nothing there", [] {}},
        {"the folders there and used by others",
         [&] {
             writeExecutable(otherTool, "#!/bin/sh\n");
             std::filesystem::create_directories(inSystemUnits("sockets.target.wants"));
             ASSERT_EQ(::symlink("/lib/systemd/system/other.socket", otherLink.c_str()), 0);
         }},
        {"the folders there and empty",
         [&] {
             std::filesystem::create_directories(inUsrLocal("/usr/local/libexec"));
             std::filesystem::create_directories(inSystemUnits("sockets.target.wants"));
         }},
    };
    const std::vector<std::pair<const char*, std::function<void()>>> switchOffs = {
        {"the README's lines",
         [&] {
             const auto ran = administrator.runAsAdministrator("PATH='" + folder.path() + "':$PATH\n" + readmeLines);
             EXPECT_TRUE(ran.ok()) << ran.error().message;
             const std::string log = readFile(systemctlLog, 1 << 16).valueOr("");
             EXPECT_NE(log.find(std::string("\nstop ") + socketUnit + " " + helperUnit + "\ndaemon-reload\n"),
                       std::string::npos)
                 << log;
         }},
        {"Corvanta", [&] { EXPECT_TRUE(registrar().unregisterJob().ok()); }},
    };
    for (const Case& testCase : cases) {
        for (const auto& [route, switchOff] : switchOffs) {
            SCOPED_TRACE(std::string(testCase.name) + ", switched off by " + route);
            // Empties both roots but keeps the roots themselves, since they are what gets mounted.
            // Three starting states times two routes make six runs, and each must begin from its
            // own state.
            for (const TemporaryFolder* root : {&administrator.usrLocal, &administrator.systemUnits})
                for (const std::string& name : root->entries()) std::filesystem::remove_all(root->path() + "/" + name);
            testCase.before();
            // Taken after the starting state is laid out and before the first registration, so a
            // folder that was already there must survive and one that setup made must not.
            const std::vector<std::string> usrLocalBefore = treeOf(administrator.usrLocal.path());
            const std::vector<std::string> unitsBefore = treeOf(administrator.systemUnits.path());

            ASSERT_TRUE(registrar().registerJob().ok());
            writeExecutable(job.rootCopy->source, "#!/bin/sh\n# the next helper\n");
            ASSERT_TRUE(registrar().registerJob().ok());
            ASSERT_TRUE(registrar().reregisterJob().ok());
            // Shows that there is something to remove. Without it, a setup that wrote nothing
            // would pass the comparison.
            ASSERT_TRUE(pathExists(inUsrLocal(LoginItemJobs::helperCopyPath)));
            switchOff();
            EXPECT_EQ(treeOf(administrator.usrLocal.path()), usrLocalBefore);
            EXPECT_EQ(treeOf(administrator.systemUnits.path()), unitsBefore);
        }
    }
}

TEST_F(HelperInstallTest, RepairRemovesAndInstallsAgainUnderOnePrompt) {
    if (const auto reason = administrator.unavailable()) GTEST_SKIP() << *reason;
    if (!isRootControlledPath(client, PathKind::regularFile)) GTEST_SKIP() << "the temporary folder is not root's";
    ASSERT_TRUE(registrar().registerJob().ok());
    writeExecutable(job.rootCopy->source, "#!/bin/sh\n# the repaired helper\n");
    // The log and the counter are cleared after the first installation, so the checks below see
    // the repair alone.
    fixture::writeFile(systemctlLog, "");
    administrator.calls = 0;

    const auto repaired = registrar().reregisterJob();
    ASSERT_TRUE(repaired.ok()) << repaired.error().description;
    EXPECT_EQ(administrator.calls, 1);
    EXPECT_EQ(readFile(inUsrLocal(LoginItemJobs::helperCopyPath), 1 << 16).valueOr(""),
              "#!/bin/sh\n# the repaired helper\n");
    EXPECT_TRUE(S_ISLNK(ownerOf(inSystemUnits(std::string("sockets.target.wants/") + socketUnit)).mode));
    const std::string log = readFile(systemctlLog, 1 << 16).valueOr("");
    // rfind with position 0 can match only at the start, so the stop must be the very first call
    // of the repair.
    EXPECT_EQ(log.rfind("stop -- ", 0), 0U) << log;
    // The first reload ends the removal and the second begins the installation. Their being
    // adjacent shows that the halves run in that order with no other systemctl call between them.
    EXPECT_NE(log.find(std::string("\ndaemon-reload\ndaemon-reload\nstart -- ") + socketUnit + "\n"), std::string::npos)
        << log;
}

// The one prompt's command says which half failed, and only its own last line says it.
TEST_F(HelperInstallTest, ARepairThatFailsTellsWhichHalf) {
    if (const auto reason = administrator.unavailable()) GTEST_SKIP() << *reason;
    if (!isRootControlledPath(client, PathKind::regularFile)) GTEST_SKIP() << "the temporary folder is not root's";
    const std::string link = inSystemUnits(std::string("sockets.target.wants/") + socketUnit);
    const std::string refusal = std::string("Unit ") + socketUnit + " has a bad unit file setting.";
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::string words;  // in the error's description
        bool unregistered;
    } cases[] = {
        {"the removal refused",
         [&] {
             // The enabling link gives way to a folder of the same name with a file inside.
             // Removing it as a file then fails even for root, which stops the first half.
             ASSERT_EQ(::unlink(link.c_str()), 0);
             fixture::writeFile(link + "/held", "x");
         },
         "Is a directory", false},
        {"removed, systemd refusing the new units", [&] { writeSystemctl(1, refusal); }, refusal, true},
        {"removed, systemd's words naming the other half",
         [&] { writeSystemctl(1, "corvanta-repair: the removal failed"); }, "corvanta-repair: the removal failed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const TemporaryFolder* root : {&administrator.usrLocal, &administrator.systemUnits})
            for (const std::string& name : root->entries()) std::filesystem::remove_all(root->path() + "/" + name);
        // The later cases leave a systemctl that refuses to start, so it is reset before the
        // registration that sets up the next round.
        writeSystemctl(0, "");
        ASSERT_TRUE(registrar().registerJob().ok());
        c.prepare();
        fixture::writeFile(systemctlLog, "");
        administrator.calls = 0;

        const auto repaired = registrar().reregisterJob();
        ASSERT_FALSE(repaired.ok());
        EXPECT_EQ(administrator.calls, 1);
        EXPECT_NE(repaired.error().description.find(c.words), std::string::npos) << repaired.error().description;
        // Tells the caller whether the old job is gone. The last case has systemd print words that
        // blame the removal, and the flag must still say that the removal was done.
        EXPECT_EQ(repaired.error().unregistered, c.unregistered) << repaired.error().description;
        // The command's own marker line must be stripped before the description is shown.
        EXPECT_EQ(repaired.error().description.find("corvanta-repair: removed"), std::string::npos);
        EXPECT_FALSE(repaired.error().cancelled);
        const std::string log = readFile(systemctlLog, 1 << 16).valueOr("");
        EXPECT_EQ(log.find("start -- ") != std::string::npos, c.unregistered) << "a failed removal installs nothing";
    }
}

TEST_F(HelperInstallTest, RefusedStartLeavesNoUnitAndReportsSystemdsMessage) {
    if (const auto reason = administrator.unavailable()) GTEST_SKIP() << *reason;
    if (!isRootControlledPath(client, PathKind::regularFile)) GTEST_SKIP() << "the temporary folder is not root's";
    const std::string message = std::string("Failed to start ") + socketUnit + ": Unit " + socketUnit +
                                " has a bad unit file setting.";
    writeSystemctl(1, message);

    const auto registered = registrar().registerJob();
    ASSERT_FALSE(registered.ok());
    // The whole error is compared, so the description is systemd's message with nothing added.
    EXPECT_EQ(registered.error(), (LoginItemError{message, false}));
    EXPECT_FALSE(pathExists(inSystemUnits(helperUnit)));
    EXPECT_FALSE(pathExists(inSystemUnits(socketUnit)));
    EXPECT_FALSE(pathExists(inSystemUnits(std::string("sockets.target.wants/") + socketUnit)));
    EXPECT_FALSE(pathExists(inUsrLocal(LoginItemJobs::helperCopyPath)));
    EXPECT_EQ(administrator.usrLocal.entries(), std::vector<std::string>{}) << "the folders made go too";
    EXPECT_EQ(administrator.systemUnits.entries(), std::vector<std::string>{});
    // The second reload follows the rollback, so that systemd also forgets the units just deleted.
    EXPECT_EQ(readFile(systemctlLog, 1 << 16).valueOr(""),
              std::string("daemon-reload\nstart -- ") + socketUnit + "\ndaemon-reload\n");
}

}  // namespace
}  // namespace corvanta
