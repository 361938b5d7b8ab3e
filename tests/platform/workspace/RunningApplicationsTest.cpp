/*
 * Checks how running processes are traced back to the application bundles they were started from.
 * The fixture builds a fake process table in a temporary folder, and one large case compares the
 * whole result list, so a process wrongly included fails it just as a missing one does. The path
 * rule that picks the enclosing bundle is tested on plain strings. The last test starts a real
 * shell script inside a bundle and polls the live process table until it appears.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/workspace/RunningApplications.h"
#include "testing/FixtureFiles.h"
#include "testing/MacHomeBuilder.h"
#include "testing/TemporaryFolder.h"

extern char** environ;

namespace corvanta {
namespace {

// Holds a fake process table that the tests fill entry by entry and then pass to the functions in
// place of the live one.
class RunningApplicationsTest : public ::testing::Test {
protected:
    // A process folder as /proc shows it: the executable link and the NUL-separated command line.
    void process(const std::string& pid, const std::optional<std::string>& executable,
                 const std::string& commandLine = "") {
        // Without an executable no exe link is made, as for a process whose link cannot be read.
        if (executable) fixture::makeSymlink(proc + "/" + pid + "/exe", *executable);
        fixture::writeFile(proc + "/" + pid + "/cmdline", commandLine);
    }

    // Must stay the first member: home and proc are initialized from its path, and members are
    // initialized in order of declaration.
    TemporaryFolder folder;
    MacHomeBuilder home{folder.path()};
    std::string proc = folder.path() + "/proc";
};

TEST_F(RunningApplicationsTest, FindsBundlesOfExecutablesAndScriptsInProcessOrder) {
    // The one bundle built on disk, and so the one entry below with an identifier; the /Apps
    // bundles are mere paths and give nullopt.
    const std::string foo = home.app("Applications/Foo.app").identifier("com.example.Foo").build();
    // The explicit lengths keep the embedded NULs, at which a plain C string conversion would
    // stop.
    process("12", foo + "/Contents/MacOS/Foo", std::string("Foo\0", 4));
    process("7", "/usr/bin/python3", std::string("python3\0-u\0/Apps/Tool.APP/Contents/Resources/run.py\0", 52));
    process("3", "/usr/bin/bash", std::string("bash\0-c\0echo /Apps/Other.app\0", 29));
    process("40", "/Apps/Host.app/Contents/Library/LoginItems/Helper.app/Contents/MacOS/Helper");
    process("41", std::nullopt, std::string("kworker\0", 8));
    // Only an interpreter's command line names what it runs: a viewer showing a file in a bundle is not it.
    process("42", "/usr/bin/less", std::string("less\0/Apps/Viewer.app/Contents/Info.plist\0", 42));
    // A version suffix does not stop python3.11 from counting as an interpreter.
    process("43", "/usr/bin/python3.11", std::string("python3.11\0/Apps/Py.app/Contents/run.py\0", 40));
    process("self", "/Apps/Self.app/Contents/MacOS/Self");
    // Only the start of a very long command line is read, and an argument it cuts off is none.
    const std::string filler = "-" + std::string(70 * 1024, 'x') + std::string(1, '\0');
    // The script is complete within the first 37 bytes, so cutting off the filler behind it does
    // no harm.
    process("9", "/usr/bin/java", std::string("java\0/Apps/Long.app/Contents/run.jar\0", 37) + filler);
    // The last argument starts at byte 5 + 65517 + 1 = 65523. A cut at 64 KiB leaves 13 bytes of
    // it, exactly "/Apps/Cut.app", which would pass for a whole bundle path if cut arguments were
    // accepted.
    process("10", "/usr/bin/java", std::string("java\0", 5) + std::string(64 * 1024 - 19, '-') +
                                      std::string("\0/Apps/Cut.app/x\0", 17));

    const auto applications = runningApplications(proc);
    // Order is by process number, not by name, since "12" would sort before "7" as text. Process 3
    // is absent because its path sits inside a shell command string, 41 has no executable link,
    // and "self" is not a number.
    EXPECT_EQ(applications,
              (std::vector<RunningApplication>{
                  {7, FileURL::directory("/Apps/Tool.APP"), std::nullopt},
                  {9, FileURL::directory("/Apps/Long.app"), std::nullopt},
                  {12, FileURL::directory(foo), "com.example.Foo"},
                  {40, FileURL::directory("/Apps/Host.app/Contents/Library/LoginItems/Helper.app"), std::nullopt},
                  {43, FileURL::directory("/Apps/Py.app"), std::nullopt},
              }));
    // The same processes with their bundles alone.
    auto bundles = applications;
    for (auto& application : bundles) application.bundleIdentifier.reset();
    EXPECT_EQ(runningApplicationBundles(proc), bundles);
}

TEST_F(RunningApplicationsTest, AnUnreadableProcessFolderGivesNothing) {
    EXPECT_TRUE(runningApplications(folder.path() + "/missing").empty());
}

// Works on the text alone: dots and trailing slashes are resolved first, the suffix matches in any
// case but keeps its spelling, and a name must precede it, so "/.app" is none.
// "/Apps/../Tool.app/x/../y" becomes "/Tool.app/y" and yields "/Tool.app".
TEST(EnclosingApplicationBundleTest, NearestAppFolderLexically) {
    EXPECT_EQ(enclosingApplicationBundle("/A.app/Contents/B.app/Contents/MacOS/B"), "/A.app/Contents/B.app");
    EXPECT_EQ(enclosingApplicationBundle("/Apps/./Foo.app/"), "/Apps/Foo.app");
    EXPECT_EQ(enclosingApplicationBundle("/usr/bin/app"), std::nullopt);
    EXPECT_EQ(enclosingApplicationBundle("/.app"), std::nullopt);
    EXPECT_EQ(enclosingApplicationBundle("/Apps/Tool.aPp/Contents/Tool"), "/Apps/Tool.aPp");
    EXPECT_EQ(enclosingApplicationBundle("/Apps/Tool.apps/Tool"), std::nullopt);
    EXPECT_EQ(enclosingApplicationBundle("/Apps/Tool.app.zip"), std::nullopt);
    EXPECT_EQ(enclosingApplicationBundle("/Apps/../Tool.app/x/../y"), "/Tool.app");
}

// A real process started from inside a bundle shows up in the live process table.
TEST(LiveRunningApplicationsTest, SeesAProcessStartedFromABundle) {
    TemporaryFolder folder;
    const std::string bundle = folder.path() + "/Live.app";
    const std::string script = bundle + "/Contents/MacOS/live";
    fixture::writeFile(script, "sleep 30\n");
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Process group 0 makes the child the leader of a new group, so the kill of -child below also
    // reaches the sleep the shell may have forked, and not the test itself.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string shell = "/bin/sh";
    std::vector<char*> argv{shell.data(), const_cast<char*>(script.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, shell.c_str(), nullptr, &attributes, argv.data(), environ), 0);
    posix_spawnattr_destroy(&attributes);

    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        const auto applications = runningApplications();
        seen = std::any_of(applications.begin(), applications.end(), [&](const RunningApplication& application) {
            return application.processIdentifier == child && application.bundleURL == FileURL::directory(bundle);
        });
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-child, SIGKILL);
    // Reaps the killed child, so that no zombie stays behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace corvanta
