/*
 * Checks how the runner turns pkexec's exit status and output into a result, and the exact command
 * line that it builds. Every case gets its own fake runner, so the recorded calls belong to that
 * case alone.
 */
#include "app/shell/AppleScriptAdministratorRunner.h"

#include <gtest/gtest.h>

#include "testing/FakeCommandRunner.h"

namespace corvanta {
namespace {

using Error = PrivilegedRemovalError;

TEST(AppleScriptAdministratorRunnerTest, ExitStatusesOfThePrompt) {
    const std::string command = "/bin/mv -n -- '/Applications/A b.app' '/Users/a/.Trash/A b.app'";
    struct StatusCase {
        std::optional<CommandResult> answer;  // nothing: pkexec cannot be started
        Result<Done, Error> expected;
    };
    // pkexec exits with 126 when the prompt is dismissed, which must not look like a failed
    // command. Other failures carry the output as their text, and a general sentence takes its
    // place when there is none.
    const StatusCase cases[] = {
        {CommandResult{0, ""}, Done{}},
        {CommandResult{126, ""}, fail(Error::userCancelled())},
        {CommandResult{127, "Error executing command as another user: Not authorized"},
         fail(Error::executionFailed("Error executing command as another user: Not authorized"))},
        {CommandResult{1, "mv: cannot move"}, fail(Error::executionFailed("mv: cannot move"))},
        {CommandResult{1, ""}, fail(Error::executionFailed("The administrator command failed."))},
        {std::nullopt, fail(Error::executionFailed("The administrator command failed."))},
    };
    for (const StatusCase& c : cases) {
        FakeCommandRunner commands;
        // Without an answer the fake reports that the command could not be started, yet the
        // attempt is still recorded and checked below.
        if (c.answer) commands.answer({"/usr/bin/pkexec", "/bin/sh", "-c", command}, *c.answer);
        AppleScriptAdministratorRunner runner(commands);

        EXPECT_EQ(runner.runAsAdministrator(command), c.expected);
        // The command is one argument of the shell, never split or re-quoted.
        const std::vector<FakeCommandRunner::Call> expectedCalls{{"/usr/bin/pkexec", {"/bin/sh", "-c", command}}};
        EXPECT_EQ(commands.calls(), expectedCalls);
    }
}

}  // namespace
}  // namespace corvanta
