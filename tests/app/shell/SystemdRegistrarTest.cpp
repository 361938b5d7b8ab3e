/*
 * Checks how background jobs are installed as systemd unit files, how their state is read back and
 * how they are removed. Everything happens in a temporary units folder: user jobs go through a
 * recorded systemctl, while system jobs build a shell command that the fake administrator really
 * runs. State is derived from the unit files, the link in a .wants folder, the program and whether
 * systemd runs. The last tests check the text of the units, which systemd parses by rules of its
 * own.
 */
#include "app/shell/SystemdRegistrar.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/shell/LoginItemJobs.h"
#include "app/shell/LoginItemManager.h"
#include "kit/analysis/CommandRunner.h"
#include "platform/foundation/FileIO.h"
#include "testing/FakeCommandRunner.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using Call = FakeCommandRunner::Call;

// The administrator prompt, answered: the command runs in a plain shell (the tests run as root),
// or the prompt is dismissed.
class ShellAdministrator final : public PrivilegedShellRunning {
public:
    bool dismisses = false;
    std::vector<std::string> commands;

    // Records the command before looking at dismisses, so a dismissed prompt counts in commands
    // too. Otherwise the shell's exit status decides, and its output goes into the error.
    Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string& command) override {
        commands.push_back(command);
        if (dismisses) return fail(PrivilegedRemovalError::userCancelled());
        const CommandResult result = CommandRunner().runWithStatus("/bin/sh", {"-c", command});
        if (result.status != 0) return fail(PrivilegedRemovalError::executionFailed(result.output));
        return Done{};
    }
};

bool isLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class SystemdRegistrarTest : public testing::Test {
protected:
    SystemdRegistrarTest() { fixture::writeFile(program, "#!/bin/sh\n"); }

    // The hook reads systemdRunning when it is called, so a test can flip the flag after building
    // a registrar. It captures the fixture, which must outlive the registrar.
    SystemdRegistrar userRegistrar(SystemdJob job) {
        auto registrar = SystemdRegistrar::userJob(std::move(job), units, systemctl);
        registrar.serviceManagerRunning = [this] { return systemdRunning; };
        return registrar;
    }
    SystemdRegistrar systemRegistrar(SystemdJob job) {
        auto registrar = SystemdRegistrar::systemJob(std::move(job), units, administrator);
        registrar.serviceManagerRunning = [this] { return systemdRunning; };
        // The commands run in a real shell, so /bin/true takes the place of systemctl: its steps
        // succeed and the machine's own systemd is left alone.
        registrar.systemctlPath = "/bin/true";
        return registrar;
    }

    TemporaryFolder folder;
    // Built from folder, so it has to be declared after it. The quotes and spaces would break a
    // shell command that used the path unquoted.
    const std::string units = folder.path() + "/units with 'quotes'";
    const std::string program = folder.path() + "/App's Folder/Corvanta";
    bool systemdRunning = true;
    FakeCommandRunner systemctl;
    ShellAdministrator administrator;
};

TEST_F(SystemdRegistrarTest, StatusFromUnitFilesAndWantsLink) {
    const std::string service = units + "/com.dwo.corvanta.leftovercheck.service";
    const std::string timer = units + "/com.dwo.corvanta.leftovercheck.timer";
    const std::string link = units + "/timers.target.wants/com.dwo.corvanta.leftovercheck.timer";
    struct StatusCase {
        const char* name;
        std::vector<std::string> files;
        bool linked;
        bool programPresent;
        bool running;
        LoginItemStatus expected;
        HelperReadiness readiness;
    };
    // Each row gives the files present, the link, the program, whether systemd runs, and the two
    // expected results. A missing program with no units gives notFound. Both units without the
    // link mean the job was switched off, hence requiresApproval. Without systemd even a complete,
    // linked job is unknown.
    const StatusCase cases[] = {
        {"absent", {}, false, true, true, LoginItemStatus::notRegistered, HelperReadiness::notInstalled},
        {"absent, program missing", {}, false, false, true, LoginItemStatus::notFound, HelperReadiness::notInstalled},
        {"one unit missing", {service}, true, true, true, LoginItemStatus::notRegistered, HelperReadiness::notInstalled},
        {"present and linked", {service, timer}, true, true, true, LoginItemStatus::enabled, HelperReadiness::ready},
        {"present, switched off", {service, timer}, false, true, true, LoginItemStatus::requiresApproval,
         HelperReadiness::needsApproval},
        {"no systemd", {service, timer}, true, true, false, LoginItemStatus::unknown,
         HelperReadiness::unavailable},
    };
    // All rounds share the units folder, so each one deletes its link and files at the end;
    // otherwise the next case would start with them. Where no link was made, unlink fails and that
    // is ignored.
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder scratch;
        auto job = LoginItemJobs::leftoverCheck(c.programPresent ? program : scratch.path() + "/missing");
        for (const std::string& file : c.files) fixture::writeFile(file, "unit");
        if (c.linked) fixture::makeSymlink(link, timer);
        systemdRunning = c.running;

        const auto status = userRegistrar(job).status();
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(readiness(status), c.readiness);

        (void)::unlink(link.c_str());
        for (const std::string& file : c.files) (void)::unlink(file.c_str());
    }
}

TEST_F(SystemdRegistrarTest, UserJobRoundTrip) {
    const SystemdJob job = LoginItemJobs::sentinel(folder.path() + "/Corvanta.app");
    fixture::writeFile(job.program, "agent");
    SentinelAgentManager manager(userRegistrar(job));
    const std::string unit = units + "/com.dwo.corvanta.sentinel.service";
    const std::string link = units + "/default.target.wants/com.dwo.corvanta.sentinel.service";

    const auto registered = manager.registerService();
    ASSERT_TRUE(registered.ok()) << registered.error().description;
    EXPECT_EQ(registered.value(), HelperReadiness::ready);
    EXPECT_EQ(readFile(unit, 1 << 16).valueOr(""), job.units[0].contents);
    EXPECT_TRUE(isLink(link));
    // The reload comes first because systemd must reread the unit files before it can start one it
    // has not seen. The link was made as a file, so no enable call appears.
    EXPECT_EQ(systemctl.calls(), (std::vector<Call>{{"/bin/systemctl", {"--user", "daemon-reload"}},
                                                   {"/bin/systemctl", {"--user", "start", job.switchUnit}}}));

    // Switched off by the user: the job waits for approval and a new registration switches it on.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    EXPECT_EQ(manager.status(), LoginItemStatus::requiresApproval);
    ASSERT_TRUE(manager.registerService().ok());
    EXPECT_EQ(manager.status(), LoginItemStatus::enabled);

    ASSERT_TRUE(manager.unregisterService().ok());
    EXPECT_EQ(manager.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(pathExists(unit));
    EXPECT_FALSE(isLink(link));
    EXPECT_TRUE(manager.unregisterService().ok()) << "nothing left to remove is no error";
}

TEST_F(SystemdRegistrarTest, RegistrationRefusedWithoutSystemdOrProgram) {
    systemdRunning = false;
    SentinelAgentManager withoutSystemd(userRegistrar(LoginItemJobs::leftoverCheck(program)));
    const auto refused = withoutSystemd.registerService();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description, "Background jobs cannot be registered because systemd is not running.");
    // The refusal comes before any work: no systemctl call here, and still no units folder at the
    // end of the test.
    EXPECT_TRUE(systemctl.calls().empty());

    systemdRunning = true;
    SentinelAgentManager withoutProgram(userRegistrar(LoginItemJobs::leftoverCheck(folder.path() + "/gone")));
    EXPECT_FALSE(withoutProgram.registerService().ok());
    EXPECT_EQ(withoutProgram.status(), LoginItemStatus::notFound);
    EXPECT_FALSE(pathExists(units));
}

TEST_F(SystemdRegistrarTest, SystemJobRoundTripThroughTheAdministratorPrompt) {
    // Unquoted, the shell would expand $HOME and trip over the double quote, and systemd reads %n
    // as a specifier. Comparing the files below shows that the unit text gets through the command
    // unchanged.
    const std::string bundle = folder.path() + "/My $HOME \"%n\" App.app";
    const SystemdJob job = LoginItemJobs::helper(bundle);
    fixture::writeFile(job.program, "helper");
    PrivilegedHelperManager manager(systemRegistrar(job));
    const std::string link = units + "/sockets.target.wants/com.dwo.corvanta.helper.socket";

    administrator.dismisses = true;
    const auto dismissed = manager.registerService();
    ASSERT_FALSE(dismissed.ok());
    EXPECT_TRUE(dismissed.error().cancelled);
    EXPECT_EQ(manager.status(), LoginItemStatus::notRegistered);

    administrator.dismisses = false;
    const auto registered = manager.registerService();
    ASSERT_TRUE(registered.ok()) << registered.error().description;
    EXPECT_EQ(registered.value(), HelperReadiness::ready);
    for (const SystemdUnitFile& unit : job.units)
        EXPECT_EQ(readFile(units + "/" + unit.name, 1 << 16).valueOr(""), unit.contents) << unit.name;
    EXPECT_TRUE(isLink(link));

    ASSERT_TRUE(manager.unregisterService().ok());
    EXPECT_EQ(manager.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(isLink(link));
    // One dismissed prompt, one registration and one removal: each operation asks just once.
    EXPECT_EQ(administrator.commands.size(), 3U);
}

TEST(LoginItemJobsTest, ExecArgumentsReadBackExactly) {
    EXPECT_EQ(LoginItemJobs::execArgument("/opt/Corvanta.app/Contents/MacOS/Corvanta"),
              "\"/opt/Corvanta.app/Contents/MacOS/Corvanta\"");
    // Quotes and backslashes gain a backslash, while % and $ are doubled, since systemd would
    // otherwise expand specifiers and variables. So 100% becomes 100%% and $HOME becomes $$HOME.
    EXPECT_EQ(LoginItemJobs::execArgument("/a b/\"q\"\\ 100% $HOME"), "\"/a b/\\\"q\\\"\\\\ 100%% $$HOME\"");
    // A line break cannot end the line and add a directive of its own.
    EXPECT_EQ(LoginItemJobs::execArgument("/a\nExecStartPre=/bin/evil"), "\"/a\\x0aExecStartPre=/bin/evil\"");
}

TEST(LoginItemJobsTest, WeeklyCheckStartsTheApplicationInItsHeadlessMode) {
    const SystemdJob job = LoginItemJobs::leftoverCheck("/opt/Corvanta.app/Contents/MacOS/Corvanta");
    ASSERT_EQ(job.units.size(), 2U);
    EXPECT_NE(job.units[0].contents.find(
                  "ExecStart=\"/opt/Corvanta.app/Contents/MacOS/Corvanta\" --scheduled-leftover-check\n"),
              std::string::npos);
    // With this mode systemd kills only the main process when the service stops, so processes it
    // started can live on.
    EXPECT_NE(job.units[0].contents.find("KillMode=process\n"), std::string::npos);
    EXPECT_NE(job.units[1].contents.find("OnCalendar=weekly\n"), std::string::npos);
    // The timer is what gets switched on, not the service, which the timer starts each week.
    EXPECT_EQ(job.switchUnit, "com.dwo.corvanta.leftovercheck.timer");
    EXPECT_EQ(job.wantedBy, "timers.target");
}

}  // namespace
}  // namespace corvanta
