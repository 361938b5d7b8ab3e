/*
 * Checks how an administrator command travels through pkexec and a small shell, and how the exit
 * status and output that come back turn into success, a cancellation or a failure message. The
 * first test scripts pkexec's answers with a fake runner; the second runs the shell part for real.
 * Together they cover both ends of one rule: 126 and 127 may reach the caller only from pkexec
 * itself.
 */
#include "app/services/AppleScriptAdministratorRunner.h"

#include <gtest/gtest.h>

#include "kit/common/CommandRunner.h"
#include "testing/FakeCommandRunner.h"

namespace corvanta {
namespace {

using Error = PrivilegedRemovalError;
using Runner = AppleScriptAdministratorRunner;

TEST(AppleScriptAdministratorRunnerTest, ExitStatusesOfThePrompt) {
    const std::string command = "/bin/mv -n -- '/Applications/A b.app' '/Users/a/.Trash/A b.app'";
    // After the script given to -c, sh takes the next argument as $0 and the one after it as $1.
    // So "corvanta" fills the name slot and the whole command, spaces and quotes included, arrives
    // as $1.
    const std::vector<std::string> argv{Runner::pkexecPath, "/bin/sh", "-c", Runner::statusMappingShell, "corvanta",
                                        command};
    struct StatusCase {
        std::optional<CommandResult> answer;  // nothing: pkexec cannot be started
        Result<Done, Error> expected;
    };
    // Status 126 reads as cancelled although it comes with output; other failures carry their
    // output as the message. With empty output, or no start at all, a fixed sentence takes its
    // place.
    const StatusCase cases[] = {
        {CommandResult{0, ""}, Done{}},
        {CommandResult{126, "Error executing command as another user: Request dismissed"}, fail(Error::userCancelled())},
        {CommandResult{127, "Error executing command as another user: Not authorized"},
         fail(Error::executionFailed("Error executing command as another user: Not authorized"))},
        {CommandResult{1, "mv: cannot move"}, fail(Error::executionFailed("mv: cannot move"))},
        {CommandResult{1, ""}, fail(Error::executionFailed("The administrator command failed."))},
        {std::nullopt, fail(Error::executionFailed("The administrator command failed."))},
    };
    for (const StatusCase& c : cases) {
        FakeCommandRunner commands;
        if (c.answer) commands.answer(argv, *c.answer);
        Runner runner(commands);

        EXPECT_EQ(runner.runAsAdministrator(command), c.expected);
        // The command is one argument of the shell, never split or re-quoted.
        const std::vector<FakeCommandRunner::Call> expectedCalls{
            {argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end())}};
        EXPECT_EQ(commands.calls(), expectedCalls);
    }
}

// The shell between pkexec and the command, run here without pkexec: the command's own 126 and
// 127 (its `exit`, a program that cannot run, one that is missing) never reach pkexec's caller.
TEST(AppleScriptAdministratorRunnerTest, TheCommandsOwnStatusesNeverReadAsPkexecs) {
    // Statuses such as 0 and 3 pass through, while 126 and 127 become 1. The subshell in "(exit
    // 127)" ends without ending the shell around it, unlike the plain "exit 126", so both ways of
    // producing a status are covered.
    const struct {
        const char* command;
        int status;
    } cases[] = {
        {"true", 0},
        {"exit 3", 3},
        {"exit 126", 1},
        {"(exit 127)", 1},
        {"/dev/null", 1},
        {"/nonexistent/program", 1},
        {"printf 'it\\x27s\\n'; exit 0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandResult result =
            CommandRunner().runWithStatus("/bin/sh", {"-c", Runner::statusMappingShell, "corvanta", c.command});
        EXPECT_EQ(result.status, c.status) << result.output;
    }
}

}  // namespace
}  // namespace corvanta
