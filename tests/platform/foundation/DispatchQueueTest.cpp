/*
 * Checks the order in which DispatchQueue runs tasks, that sync waits for its task, and that a
 * stopped queue runs nothing more.
 */
#include "platform/foundation/DispatchQueue.h"

#include <condition_variable>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using namespace std::chrono_literals;

TEST(DispatchQueue, RunsTasksInTheOrderTheyFallDue) {
    DispatchQueue queue;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> order;
    const auto record = [&](int value) {
        // The value is copied because the parameter is gone once record returns, before the task
        // runs.
        return [&, value] {
            std::lock_guard lock(mutex);
            order.push_back(value);
            changed.notify_all();
        };
    };
    // Queued first but due last, so it must finish third.
    queue.asyncAfter(30ms, record(3));
    queue.async(record(1));
    queue.async(record(2));
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(DispatchQueue, SyncReturnsAfterTheTaskRan) {
    DispatchQueue queue;
    int value = 0;
    queue.sync([&] { value = 1; });
    EXPECT_EQ(value, 1);
}

TEST(DispatchQueue, StopDropsWhatIsNotDueAndLaterTasksNeverRun) {
    bool ran = false;
    {
        DispatchQueue queue;
        // Due in an hour, so the test would stall if stopping or destroying the queue waited for
        // it. The inner scope destroys the queue before the flag is read.
        queue.asyncAfter(1h, [&] { ran = true; });
        queue.stop();
        queue.sync([&] { ran = true; });
        queue.async([&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace corvanta
