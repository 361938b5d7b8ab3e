/*
 * Runs real commands through CommandRunner and pins down what each call hands back: run gives
 * standard output when the tool succeeds, runWithStatus gives the status with both streams
 * trimmed, and standardOutput gives standard output whatever the status. Further tests work at the
 * process level: inherited standard input, interrupted reads, children left to collect, and a
 * process id reported before its tool starts. Some change state of the whole test process, such as
 * descriptor 0 or the SIGUSR1 handler, and put it back once the call is done.
 */
#include "kit/common/CommandRunner.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/foundation/ProcessStamp.h"
#include "platform/foundation/UniqueFd.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

const std::string kShell = "/bin/sh";

TEST(CommandRunnerTest, ReturnsOutputLongerThanOneReadWhole) {
    // 200,000 bytes, then more after a pause in writing: more than three reads' worth.
    const std::string script = "head -c 200000 /dev/zero | tr '\\0' a; printf tail";
    const auto output = CommandRunner().run(kShell, {"-c", script});
    ASSERT_TRUE(output);
    EXPECT_EQ(*output, std::string(200000, 'a') + "tail");

    // The redirection binds to the last command alone, so 200,000 bytes come on standard output
    // and the 4 of "tail" on standard error. A size of 200,004 shows that one output holds both
    // streams.
    const auto withStatus = CommandRunner().runWithStatus(kShell, {"-c", script + " >&2"});
    EXPECT_EQ(withStatus.status, 0);
    EXPECT_EQ(withStatus.output.size(), 200004u);
}

TEST(CommandRunnerTest, PassesArgumentsExactlyWithoutAShell) {
    // The shell takes the argument after its script as $0 and the rest as "$@", and printf repeats
    // its format for each. The empty last argument shows as the second bar of "||".
    const auto output = CommandRunner().run(kShell, {"-c", "printf '%s|' \"$0\" \"$@\"", "zero", "a b", "$HOME", "*", ""});
    EXPECT_EQ(output, "zero|a b|$HOME|*||");
}

TEST(CommandRunnerTest, FailedToolGivesNothingFromRunAndTrimmedTextWithStatus) {
    const std::vector<std::string> arguments = {"-c", "echo '  printed'; echo 'complaint  ' >&2; exit 1"};
    EXPECT_EQ(CommandRunner().run(kShell, arguments), std::nullopt);
    // Trimming works on the joined text, so the spaces at both ends go while the line break
    // between the two streams stays.
    EXPECT_EQ(CommandRunner().runWithStatus(kShell, arguments), (CommandResult{1, "printed\ncomplaint"}));
    // Standard output alone, whatever the status.
    EXPECT_EQ(CommandRunner().standardOutput(kShell, arguments), "  printed\n");
    EXPECT_EQ(CommandRunner().standardOutput("/nonexistent/tool", {}), std::nullopt);
}

TEST(CommandRunnerTest, RunKeepsStandardOutputUntrimmedAndDropsStandardError) {
    EXPECT_EQ(CommandRunner().run(kShell, {"-c", "echo ' out '; echo err >&2"}), " out \n");
}

// Standard input of this process is a pipe with an answer waiting: a tool must not get it.
TEST(CommandRunnerTest, ToolsReadNothingFromStandardInput) {
    std::array<int, 2> ends{-1, -1};
    ASSERT_EQ(::pipe(ends.data()), 0);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    ASSERT_EQ(::write(writeEnd.get(), "yes\n", 4), 4);
    UniqueFd savedInput(::dup(STDIN_FILENO));
    ASSERT_TRUE(savedInput);
    ASSERT_EQ(::dup2(readEnd.get(), STDIN_FILENO), STDIN_FILENO);
    // At end of file read fails and the shell prints "none"; "read yes" would mean that the tool
    // had inherited the pipe.
    const auto output = CommandRunner().run(kShell, {"-c", "if read answer; then echo \"read $answer\"; else echo none; fi"});
    // Put back straight after the run, since later tests in this process share descriptor 0.
    ASSERT_EQ(::dup2(savedInput.get(), STDIN_FILENO), STDIN_FILENO);
    EXPECT_EQ(output, "none\n");
}

TEST(CommandRunnerTest, OutputThatIsNotUtf8ReadsAsNothing) {
    // Octal 377 is the byte 0xFF, which cannot occur in UTF-8. The status stays 0, so with
    // runWithStatus only the empty text tells of it.
    const std::vector<std::string> arguments = {"-c", "printf 'ab\\377cd'"};
    EXPECT_EQ(CommandRunner().run(kShell, arguments), std::nullopt);
    EXPECT_EQ(CommandRunner().runWithStatus(kShell, arguments), (CommandResult{0, ""}));
}

TEST(CommandRunnerTest, AToolThatCannotStartGivesMinusOneAndAMessage) {
    // The bare name "sh" would start if PATH were searched; -1 shows that the path is taken as
    // given.
    for (const std::string path : {"/nonexistent/tool", "sh", "/etc/hostname", "/"}) {
        SCOPED_TRACE(path);
        const auto result = CommandRunner().runWithStatus(path, {});
        EXPECT_EQ(result.status, -1);
        EXPECT_FALSE(result.output.empty());
        EXPECT_EQ(CommandRunner().run(path, {}), std::nullopt);
    }
}

TEST(CommandRunnerTest, ReportsTheSignalThatEndedTheTool) {
    // The shell kills itself, and the status is the bare signal number 9, not the 137 (128 + 9) a
    // shell would report.
    EXPECT_EQ(CommandRunner().runWithStatus(kShell, {"-c", "kill -9 $$"}).status, 9);
    EXPECT_EQ(CommandRunner().run(kShell, {"-c", "echo x; kill -9 $$"}), std::nullopt);
}

// A handler has to be installed even though it does nothing: by default SIGUSR1 ends the process,
// and an ignored signal would interrupt no read.
void ignoreSignal(int) {}

TEST(CommandRunnerTest, ReadToEndOfFileRepeatsInterruptedReads) {
    struct sigaction action {};
    action.sa_handler = ignoreSignal;  // no SA_RESTART: a blocked read fails with EINTR
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    const pthread_t reader = ::pthread_self();
    std::string expected;
    // 64 blocks of 4000 bytes make 256,000; neighbouring blocks differ in letter, so a lost or
    // repeated block shows.
    for (int i = 0; i < 64; ++i) expected += std::string(4000, static_cast<char>('a' + i % 26));

    std::thread writer([&] {
        for (std::size_t offset = 0; offset < expected.size(); offset += 4000) {
            ::pthread_kill(reader, SIGUSR1);
            ASSERT_EQ(::write(writeEnd.get(), expected.data() + offset, 4000), 4000);
        }
        // Closing the write end gives the reader its end of file; without it readToEOF would go on
        // waiting.
        writeEnd.reset();
    });
    const std::string read = CommandRunner::readToEOF(readEnd.get());
    // Joined before the former handler returns, so that no late signal meets the default action.
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(read, expected);
}

TEST(CommandRunnerTest, ChildrenAreWaitedFor) {
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(CommandRunner().run(kShell, {"-c", "true"}));
    // No child is left behind to collect.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    // ECHILD means there is no child at all; waitpid would return 0 for one still running and its
    // id for one not yet collected.
    EXPECT_EQ(errno, ECHILD);
}

TEST(CommandRunnerTest, ReportsTheToolsOwnProcessBeforeItRuns) {
    pid_t reported = 0;
    bool runningWhenReported = false;
    // The shell prints its own id, so equality shows that the reported process is the tool itself.
    // Signal 0 sends nothing and just checks that the process exists.
    const auto result = CommandRunner().runWithStatusReporting(kShell, {"-c", "echo $$"}, [&](pid_t pid) {
        reported = pid;
        runningWhenReported = ::kill(pid, 0) == 0;
    });
    EXPECT_EQ(result, (CommandResult{0, std::to_string(reported)}));
    EXPECT_TRUE(runningWhenReported);
}

TEST(CommandRunnerTest, AToolReportedToACallerThatDiesThenNeverRuns) {
    const TemporaryFolder folder;
    const std::string marker = folder.path() + "/ran";
    std::array<int, 2> ends{};
    ASSERT_EQ(::pipe(ends.data()), 0);
    // The forked child plays the caller: its callback sends the tool's id through the pipe and
    // exits before returning.
    const pid_t caller = ::fork();
    if (caller == 0) {
        ::close(ends[0]);
        (void)CommandRunner().runWithStatusReporting("/usr/bin/touch", {marker}, [&](pid_t pid) {
            (void)!::write(ends[1], &pid, sizeof pid);
            ::_exit(0);  // killed before the tool was let go on
        });
        ::_exit(1);
    }
    ::close(ends[1]);
    const UniqueFd reading(ends[0]);
    pid_t tool = 0;
    ASSERT_EQ(::read(reading.get(), &tool, sizeof tool), static_cast<ssize_t>(sizeof tool));
    ASSERT_EQ(::waitpid(caller, nullptr, 0), caller);
    // The held start ends on its own once its caller is gone.
    const auto held = ProcessStamp::of(tool);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The tool is not a child of this process, so waitpid cannot wait for it; it is polled for up
    // to 30 seconds.
    while (held && held->isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(held && held->isRunning());
    EXPECT_NE(::access(marker.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace corvanta
