#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/model/Executor.h"
#include "platform/foundation/Date.h"

namespace corvanta {

// An executor that runs nothing by itself: the test runs queued work on its own thread, in the
// order it chooses, and moves a virtual clock forward to fire delayed work exactly on time.
// `post` may be called from any thread (as a watcher's thread does); everything else from the test's.
class ManualExecutor final : public Executor {
public:
    // The virtual clock starts at this instant (2026-01-05 09:00:00 UTC).
    static Date startDate();

    void post(std::function<void()> work) override;
    void postAfter(std::chrono::nanoseconds delay, std::function<void()> work) override;
    void detach(TaskPriority priority, std::function<void()> work) override;

    Date now() const { return startDate() + std::chrono::duration_cast<Date::duration>(elapsed_); }
    std::chrono::nanoseconds elapsed() const { return elapsed_; }

    // Runs the oldest waiting detached work; false when none waits.
    bool runNextDetached();
    // Runs the oldest waiting main-thread work; false when none waits.
    bool runNextOnMain();
    // Takes the oldest waiting detached work of `priority` out of the queue, for the test to run
    // when it chooses; empty when none waits.
    std::function<void()> takeDetached(TaskPriority priority);
    // Runs main-thread and detached work until none is left; delayed work waits for `advance`.
    void runUntilIdle();
    // Moves the clock forward by `duration`, firing each delayed work that falls due in time order,
    // each followed by runUntilIdle.
    void advance(std::chrono::nanoseconds duration);

    std::size_t waitingDetached() const { return detached_.size(); }
    std::size_t waitingOnMain() const;
    std::size_t waitingDelayed() const { return delayed_.size(); }
    // The delay after which the next delayed work fires, from now.
    std::optional<std::chrono::nanoseconds> nextDelay() const;
    // The priority of every detached work given so far, in order.
    const std::vector<TaskPriority>& detachedPriorities() const { return priorities_; }

private:
    std::chrono::nanoseconds elapsed_{0};
    std::uint64_t sequence_ = 0;
    mutable std::mutex mainMutex_;
    std::deque<std::function<void()>> main_;
    std::deque<std::pair<TaskPriority, std::function<void()>>> detached_;
    std::map<std::pair<std::chrono::nanoseconds, std::uint64_t>, std::function<void()>> delayed_;
    std::vector<TaskPriority> priorities_;
};

}  // namespace corvanta
