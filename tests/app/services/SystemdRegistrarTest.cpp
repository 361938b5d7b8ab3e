/*
 * Follows background jobs through their life under systemd: unit files are written to a folder,
 * linked into a target's wants folder, started through systemctl and later removed. A fake runner
 * answers and records the systemctl calls but changes nothing on disk, so each file and link found
 * afterwards is the registrar's own work. Status is read back from those files, the link, the
 * program and whether systemd runs, which is why the tests can switch a job off by deleting its
 * link. One test hands the units to the real systemd-analyze, and the last two compare quoting and
 * unit text directly.
 */
#include "app/services/SystemdRegistrar.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/services/LoginItemJobs.h"
#include "app/services/LoginItemManager.h"
#include "app/services/SystemdQuoting.h"
#include "kit/common/CommandRunner.h"
#include "platform/foundation/FileIO.h"
#include "testing/FakeCommandRunner.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using Call = FakeCommandRunner::Call;

constexpr const char* systemctlPath = "/bin/systemctl";
constexpr const char* analyzePath = "/usr/bin/systemd-analyze";

// lstat looks at the link itself, so a link whose unit is already gone still counts. With stat, a
// dangling link would pass for a removed one.
bool isLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The execute bits matter as well as the file, since this stands in for a program that systemd
// could start. A failed assertion here leaves only this helper, not the test that called it.
void writeProgram(const std::string& path) {
    fixture::writeFile(path, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0) << path;
}

class SystemdRegistrarTest : public testing::Test {
protected:
    // Runs after the fields below are initialized, so the program's path is complete by now.
    SystemdRegistrarTest() { writeProgram(program); }

    SystemdRegistrar userRegistrar(SystemdJob job) {
        auto registrar = SystemdRegistrar::userJob(std::move(job), units, systemctl);
        // Read at each call and not copied, so a test can stop or start systemd between two steps.
        // The registrar refers to this fixture and must not outlive it.
        registrar.serviceManagerRunning = [this] { return systemdRunning; };
        return registrar;
    }
    // systemctl --user answers every step of a registration with `start`'s answer for the start.
    void systemctlAnswers(const SystemdJob& job, CommandResult start = {0, ""}) {
        // Answers are keyed by the full command line, so a call with another word or order does
        // not match.
        systemctl.answer({systemctlPath, "--user", "daemon-reload"}, CommandResult{0, ""});
        systemctl.answer({systemctlPath, "--user", "start", job.switchUnit}, start);
        systemctl.answer({systemctlPath, "--user", "stop", job.switchUnit}, CommandResult{0, ""});
    }

    // Must come first among the fields, because the two paths below are built from it in order of
    // declaration.
    TemporaryFolder folder;
    // Not created here: the refusal test takes its absence as proof that nothing was written. The
    // blank and the quotes put the registrar's own path handling to the test too.
    const std::string units = folder.path() + "/units with 'quotes'";
    const std::string program = folder.path() + "/App Folder/Corvanta";
    bool systemdRunning = true;
    FakeCommandRunner systemctl;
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
    // Each row changes one or two facts. A missing program counts when the units are absent too, a
    // single unit of the two is as good as none, and without systemd the answer is unknown even
    // with everything in place.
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
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder scratch;
        // The scratch folder is new and empty, so the path in it surely names no program.
        auto job = LoginItemJobs::leftoverCheck(c.programPresent ? program : scratch.path() + "/missing");
        // The files hold just the word "unit", so a row can reach enabled only if status goes by
        // their presence and not by their text.
        for (const std::string& file : c.files) fixture::writeFile(file, "unit");
        if (c.linked) fixture::makeSymlink(link, timer);
        systemdRunning = c.running;

        const auto status = userRegistrar(job).status();
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(readiness(status), c.readiness);

        (void)::unlink(link.c_str());
        // All rows share one units folder. A file or link left here would carry over, for instance
        // turning the switched-off row into an enabled one.
        for (const std::string& file : c.files) (void)::unlink(file.c_str());
    }
}

TEST_F(SystemdRegistrarTest, UserJobRoundTrip) {
    const SystemdJob job = LoginItemJobs::sentinel(folder.path() + "/Corvanta.app");
    // The job derives its program path from the bundle path, so the program is put exactly where
    // the job will look. Registration refuses a job whose program is missing.
    writeProgram(job.program);
    systemctlAnswers(job);
    SentinelAgentManager manager(userRegistrar(job));
    const std::string unit = units + "/com.dwo.corvanta.sentinel.service";
    const std::string link = units + "/default.target.wants/com.dwo.corvanta.sentinel.service";

    const auto registered = manager.registerService();
    ASSERT_TRUE(registered.ok()) << registered.error().description;
    // Registering returns the readiness that belongs to the resulting status, so ready here means
    // that units and link were both found.
    EXPECT_EQ(registered.value(), HelperReadiness::ready);
    EXPECT_EQ(readFile(unit, 1 << 16).valueOr(""), job.units[0].contents);
    EXPECT_TRUE(isLink(link));
    // The reload comes first, since systemd must read the new unit before it can start it. There
    // is no enable call: the registrar makes the wants link itself.
    EXPECT_EQ(systemctl.calls(), (std::vector<Call>{{systemctlPath, {"--user", "daemon-reload"}},
                                                   {systemctlPath, {"--user", "start", job.switchUnit}}}));

    // Switched off by the user: the job waits for approval and a new registration switches it on.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    // The unit file is still there, and only the link is gone. That is what tells a job switched
    // off from one never registered.
    EXPECT_EQ(manager.status(), LoginItemStatus::requiresApproval);
    ASSERT_TRUE(manager.registerService().ok());
    EXPECT_EQ(manager.status(), LoginItemStatus::enabled);

    // Takes away the link as well as the unit. A link left behind would dangle in the target's
    // wants folder.
    ASSERT_TRUE(manager.unregisterService().ok());
    EXPECT_EQ(manager.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(pathExists(unit));
    EXPECT_FALSE(isLink(link));
    EXPECT_TRUE(manager.unregisterService().ok()) << "nothing left to remove is no error";
}

TEST_F(SystemdRegistrarTest, RegistrationRefusedBeforeAnythingIsWritten) {
    systemdRunning = false;
    const auto withoutSystemd = userRegistrar(LoginItemJobs::leftoverCheck(program)).registerJob();
    ASSERT_FALSE(withoutSystemd.ok());
    // The program exists at this point, so systemd's absence is the only ground for the refusal.
    EXPECT_EQ(withoutSystemd.error().description, "Background jobs cannot be registered because systemd is not running.");

    systemdRunning = true;
    // Systemd runs again but nothing lies at this path. Registration fails, and status tells the
    // missing program apart from a job that is merely not registered.
    const auto withoutProgram = userRegistrar(LoginItemJobs::leftoverCheck(folder.path() + "/gone"));
    EXPECT_FALSE(withoutProgram.registerJob().ok());
    EXPECT_EQ(withoutProgram.status(), LoginItemStatus::notFound);

    // systemd refuses these program paths itself, so they are never written.
    for (const std::string name : {"Quote\"d", "Apostrophe's", "Back\\slash", "Line\nbreak", "Tab\tbed", "Bad \xff"}) {
        SCOPED_TRACE(name);
        const std::string refusedProgram = folder.path() + "/" + name + "/Corvanta";
        // The program really is created under the odd name, so the refusal can come only from the
        // characters in its path. The byte 0xff occurs nowhere in valid UTF-8.
        writeProgram(refusedProgram);
        const auto refused = userRegistrar(LoginItemJobs::leftoverCheck(refusedProgram)).registerJob();
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().description,
                  "Background jobs cannot start Corvanta at " + refusedProgram +
                      ", because systemd refuses a program path that holds quotes, backslashes, control characters "
                      "or text that is not UTF-8.");
    }
    // Checked once at the end for all the refusals above: any registration that got as far as
    // writing would have created this folder or called systemctl.
    EXPECT_FALSE(pathExists(units));
    EXPECT_TRUE(systemctl.calls().empty());
}

TEST_F(SystemdRegistrarTest, RefusedStartRemovesTheUnitsAndReportsSystemdsMessage) {
    const SystemdJob job = LoginItemJobs::leftoverCheck(program);
    const std::string message =
        "Failed to start com.dwo.corvanta.leftovercheck.timer: Unit com.dwo.corvanta.leftovercheck.timer has a bad unit "
        "file setting.";
    // The reload succeeds and only the start fails, so by then the units and the link are in place
    // and have to be rolled back.
    systemctlAnswers(job, {1, message});
    SentinelAgentManager manager(userRegistrar(job));

    const auto registered = manager.registerService();
    ASSERT_FALSE(registered.ok());
    // The message is passed on word for word, with no prefix of the registrar's own.
    EXPECT_EQ(registered.error(), (LoginItemError{message, false}));
    EXPECT_EQ(manager.status(), LoginItemStatus::notRegistered);
    for (const SystemdUnitFile& unit : job.units) EXPECT_FALSE(pathExists(units + "/" + unit.name)) << unit.name;
    EXPECT_FALSE(isLink(units + "/timers.target.wants/com.dwo.corvanta.leftovercheck.timer"));
    // The rollback needs a second reload, because systemd still holds the units that it read
    // during the first one.
    EXPECT_EQ(systemctl.calls(), (std::vector<Call>{{systemctlPath, {"--user", "daemon-reload"}},
                                                   {systemctlPath, {"--user", "start", job.switchUnit}},
                                                   {systemctlPath, {"--user", "daemon-reload"}}}));

    // A reload that fails without a word still says which step failed.
    FakeCommandRunner silent;
    // With no output to quote, the description is put together from the step and its status, here
    // 1.
    silent.answer({systemctlPath, "--user", "daemon-reload"}, CommandResult{1, ""});
    auto unreloading = SystemdRegistrar::userJob(job, units, silent);
    // Replaces the real check, so the result does not depend on whether the host runs systemd.
    unreloading.serviceManagerRunning = [] { return true; };
    const auto unreloaded = unreloading.registerJob();
    ASSERT_FALSE(unreloaded.ok());
    EXPECT_EQ(unreloaded.error().description, "systemctl daemon-reload failed with status 1.");
}

// systemd's own reading of the user units, for bundle paths with blanks, specifier and variable
// marks and non-ASCII letters: the programs exist at exactly those paths, so a quoting mistake
// shows as a missing program.
TEST_F(SystemdRegistrarTest, SystemdAcceptsTheUserUnitsWeWrite) {
    if (::access(analyzePath, X_OK) != 0) GTEST_SKIP() << "systemd-analyze is not installed";
    TemporaryFolder runtime;
    // A user's runtime directory is expected to be open to its owner alone. The test brings its
    // own, so no login session is needed.
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
    for (const std::string name : {"Plain", "My Apps", "100% $HOME ${USER} $$", "Prógrämmé 日本"}) {
        SCOPED_TRACE(name);
        // A new units folder for each name keeps the files of one round out of the next round's
        // verification.
        TemporaryFolder jobUnits;
        const std::string bundle = folder.path() + "/" + name + "/Corvanta.app";
        for (const SystemdJob& job :
             {LoginItemJobs::sentinel(bundle), LoginItemJobs::leftoverCheck(bundle + "/Contents/MacOS/Corvanta")}) {
            // systemd-analyze looks for each program at the path it reads from the unit. If "100%"
            // were written without doubling the mark, it would look somewhere else and complain.
            writeProgram(job.program);
            systemctlAnswers(job);
            auto registrar = SystemdRegistrar::userJob(job, jobUnits.path(), systemctl);
            registrar.serviceManagerRunning = [] { return true; };
            const auto registered = registrar.registerJob();
            ASSERT_TRUE(registered.ok()) << registered.error().description;
        }
        // The list is for env: the variable first, then the command to run with it, then that
        // command's own arguments.
        std::vector<std::string> arguments{"XDG_RUNTIME_DIR=" + runtime.path(), analyzePath, "--user", "verify"};
        // Picks the unit files out of the folder and skips the wants folders, which hold only
        // links to them.
        for (const std::string& unit : jobUnits.entries())
            if (unit.find('.') != std::string::npos && unit.find(".wants") == std::string::npos)
                arguments.push_back(jobUnits.path() + "/" + unit);
        // Four fixed arguments and three units: the sentinel's service, and the weekly check's
        // service and timer. A wrong count would mean that fewer units are verified than intended.
        ASSERT_EQ(arguments.size(), 7U);
        const CommandResult verified = CommandRunner().runWithStatus("/usr/bin/env", arguments);
        EXPECT_EQ(verified.status, 0) << verified.output;
        // Verification can print warnings and still exit with 0, so silence is asked for as well.
        EXPECT_EQ(verified.output, "");
    }
}

TEST(SystemdQuotingTest, WhatTheExecStartLinesSay) {
    // The program: quoted, "%" doubled, "$" as it is (systemd expands no variables there).
    EXPECT_EQ(SystemdQuoting::program("/opt/Corvanta.app/Contents/MacOS/Corvanta"),
              "\"/opt/Corvanta.app/Contents/MacOS/Corvanta\"");
    // "100%" becomes "100%%", while "$HOME" and the ü pass through unchanged. Doubling the dollar
    // here would make it part of the path.
    EXPECT_EQ(SystemdQuoting::program("/a b/100% $HOME/ü"), "\"/a b/100%% $HOME/ü\"");
    EXPECT_FALSE(SystemdQuoting::programRefusal("/a b/100% $HOME/ü"));
    // An argument: C escapes for quotes, backslashes, control characters and bytes beyond ASCII;
    // "%" and "$" doubled. A line break cannot end the line and add a directive of its own.
    EXPECT_EQ(SystemdQuoting::argument("/a b/\"q\"\\ 100% $HOME"), "\"/a b/\\\"q\\\"\\\\ 100%% $$HOME\"");
    // The line break is written as the four characters \x0a, so all of this stays one argument on
    // one line.
    EXPECT_EQ(SystemdQuoting::argument("/a\nExecStartPre=/bin/evil"), "\"/a\\x0aExecStartPre=/bin/evil\"");
    // The ü is the two bytes c3 and bc, each escaped by itself. The stray ff is accepted here,
    // unlike in a program path.
    EXPECT_EQ(SystemdQuoting::argument("/ü\xff"), "\"/\\xc3\\xbc\\xff\"");
}

TEST(LoginItemJobsTest, WeeklyCheckStartsTheApplicationInItsHeadlessMode) {
    const SystemdJob job = LoginItemJobs::leftoverCheck("/opt/Corvanta.app/Contents/MacOS/Corvanta");
    // The service comes first and the timer second, and the checks below rely on that order.
    ASSERT_EQ(job.units.size(), 2U);
    EXPECT_NE(job.units[0].contents.find(
                  "ExecStart=\"/opt/Corvanta.app/Contents/MacOS/Corvanta\" --scheduled-leftover-check\n"),
              std::string::npos);
    // Under this mode, stopping the service ends only its main process and leaves processes that
    // it started running.
    EXPECT_NE(job.units[0].contents.find("KillMode=process\n"), std::string::npos);
    EXPECT_NE(job.units[1].contents.find("OnCalendar=weekly\n"), std::string::npos);
    // The timer is what gets started and linked, not the service, so registering sets the schedule
    // going without running a check by way of the service.
    EXPECT_EQ(job.switchUnit, "com.dwo.corvanta.leftovercheck.timer");
    EXPECT_EQ(job.wantedBy, "timers.target");
}

}  // namespace
}  // namespace corvanta
