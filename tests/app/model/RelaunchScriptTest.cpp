/*
 * Checks the shell command that waits for a process to end and then starts a program, first as
 * text and then by running it against a real child process. The last test covers commands that
 * cannot be started.
 */
#include "app/model/RelaunchScript.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/DetachedProcess.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// Tests the condition before the deadline, so one that already holds returns without sleeping.
// Otherwise it polls every 20 ms for about 20 s.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The path travels as a separate argument, which sh -c hands to the script as $0. Quoted there, it
// is never parsed as shell code.
TEST(RelaunchScriptTest, ScriptTextHoldsOnlyThePid) {
    EXPECT_EQ(relaunchCommand(4321, "/opt/Corvanta.app/Contents/MacOS/Corvanta"),
              (std::vector<std::string>{"/bin/sh", "-c",
                                        "while /bin/kill -0 4321 2>/dev/null; do /bin/sleep 0.2; done; exec \"$0\"",
                                        "/opt/Corvanta.app/Contents/MacOS/Corvanta"}));
}

TEST(RelaunchScriptTest, StartsTheProgramOnceTheProcessHasEnded) {
    TemporaryFolder folder;
    const std::string marker = folder.path() + "/relaunched";
    // A path a shell would misread if it were spliced into the script.
    const std::string program = folder.path() + "/it's \"$(touch pwned)\" app";
    fixture::writeFile(program, "#!/bin/sh\ntouch '" + marker + "'\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    // This child plays the running application. After the kill it must also be reaped with
    // waitpid, because an unreaped process still answers kill -0 and the script would go on
    // waiting.
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_TRUE(startDetached(relaunchCommand(running, program)).ok());
    EXPECT_FALSE(::access(marker.c_str(), F_OK) == 0) << "started before the process ended";

    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    EXPECT_TRUE(eventually([&] { return ::access(marker.c_str(), F_OK) == 0; }));
    // A spliced path would have run the substitution in the current folder.
    EXPECT_NE(::access("pwned", F_OK), 0);
}

TEST(DetachedProcessTest, MissingProgramIsAnError) {
    EXPECT_FALSE(startDetached({"/nonexistent/program"}).ok());
    EXPECT_FALSE(startDetached({}).ok());
}

}  // namespace
}  // namespace corvanta
