/*
 * Keeps work in three queues and runs it on the calling thread only when asked. Main-thread work
 * goes ahead of detached work, and delayed work waits until the clock reaches its due time.
 */
#include "tests/app/modelkit/ManualExecutor.h"

#include <algorithm>

namespace corvanta {

Date ManualExecutor::startDate() { return Date(std::chrono::seconds(1767603600)); }

void ManualExecutor::post(std::function<void()> work) {
    const std::lock_guard lock(mainMutex_);
    main_.push_back(std::move(work));
}

void ManualExecutor::postAfter(std::chrono::nanoseconds delay, std::function<void()> work) {
    // The sequence number keeps two works with the same due time apart and fires them in the order
    // they were given.
    delayed_.emplace(std::make_pair(elapsed_ + delay, sequence_++), std::move(work));
}

void ManualExecutor::detach(TaskPriority priority, std::function<void()> work) {
    priorities_.push_back(priority);
    detached_.emplace_back(priority, std::move(work));
}

bool ManualExecutor::runNextDetached() {
    if (detached_.empty()) return false;
    auto work = std::move(detached_.front().second);
    detached_.pop_front();
    work();
    return true;
}

std::function<void()> ManualExecutor::takeDetached(TaskPriority priority) {
    const auto found = std::find_if(detached_.begin(), detached_.end(),
                                    [priority](const auto& waiting) { return waiting.first == priority; });
    if (found == detached_.end()) return {};
    auto work = std::move(found->second);
    detached_.erase(found);
    return work;
}

bool ManualExecutor::runNextOnMain() {
    std::function<void()> work;
    {
        // The lock ends before the work runs, since work that calls `post` would otherwise block
        // on the same mutex.
        const std::lock_guard lock(mainMutex_);
        if (main_.empty()) return false;
        work = std::move(main_.front());
        main_.pop_front();
    }
    work();
    return true;
}

std::size_t ManualExecutor::waitingOnMain() const {
    const std::lock_guard lock(mainMutex_);
    return main_.size();
}

void ManualExecutor::runUntilIdle() {
    while (runNextOnMain() || runNextDetached()) {
    }
}

void ManualExecutor::advance(std::chrono::nanoseconds duration) {
    const auto end = elapsed_ + duration;
    runUntilIdle();
    // The queue is read afresh each round, so work scheduled on the way also fires if due by
    // `end`: in a 10 s advance, work at 4 s that schedules more 5 s later sees it fire at 9 s.
    while (!delayed_.empty() && delayed_.begin()->first.first <= end) {
        auto next = delayed_.begin();
        elapsed_ = next->first.first;
        auto work = std::move(next->second);
        delayed_.erase(next);
        work();
        runUntilIdle();
    }
    elapsed_ = end;
}

std::optional<std::chrono::nanoseconds> ManualExecutor::nextDelay() const {
    if (delayed_.empty()) return std::nullopt;
    return delayed_.begin()->first.first - elapsed_;
}

}  // namespace corvanta
