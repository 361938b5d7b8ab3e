/*
 * Checks the pair of process id and start time that tells a process from a later one under the
 * same id. Parsing is tried on literal stat lines, then a forked child is followed from running
 * through ended to reaped.
 */
#include "platform/foundation/ProcessStamp.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvanta {
namespace {

TEST(ProcessStampTest, ReadsTheStartTimePastACommandNameOfAnyShape) {
    // In a Linux stat line the state is field 3 and the start time field 22, here 4242.
    const std::string fields = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 4242 20 21";
    EXPECT_EQ(ProcessStamp::parse(7, "7 (sleep)" + fields), (ProcessStamp{7, 4242}));
    // The name may hold spaces and parentheses, so the last ")" ends it; stopping at the first
    // would read "(b" as the state.
    EXPECT_EQ(ProcessStamp::parse(7, "7 (a) (b c) S)" + fields), (ProcessStamp{7, 4242}));
    const struct {
        const char* label;
        std::string text;
    } refused[] = {
        {"a zombie", "7 (sleep) Z 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 4242 20"},
        {"cut short", "7 (sleep) S 1 2 3"},
        {"no command", "7 sleep S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 4242 20"},
        {"a start time that is no number", "7 (sleep) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 42x 20"},
        {"empty", ""},
    };
    for (const auto& c : refused) EXPECT_FALSE(ProcessStamp::parse(7, c.text)) << c.label;
}

TEST(ProcessStampTest, AProcessRunsUntilItEndsAndALaterOneUnderItsIdIsAnother) {
    const auto self = ProcessStamp::of(::getpid());
    ASSERT_TRUE(self);
    EXPECT_TRUE(self->isRunning());
    EXPECT_FALSE((ProcessStamp{self->pid, self->startTime + 1}).isRunning());

    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto stamp = ProcessStamp::of(child);
    ASSERT_TRUE(stamp);
    EXPECT_TRUE(stamp->isRunning());
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    siginfo_t info{};
    // Ended but not yet reaped: a zombie moves nothing.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(stamp->isRunning());
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(stamp->isRunning());
    EXPECT_FALSE(ProcessStamp::of(0));
}

}  // namespace
}  // namespace corvanta
