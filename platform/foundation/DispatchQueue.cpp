/*
 * Runs tasks one at a time on a thread of its own, earliest due time first. Submitters add to
 * tasks_ under the mutex and wake the thread; the running number in the key keeps tasks due at the
 * same moment in submission order. After stop() nothing more is accepted.
 */
#include "platform/foundation/DispatchQueue.h"

#include <future>
#include <memory>

namespace corvanta {

DispatchQueue::DispatchQueue() : thread_([this] { runTasks(); }) {}

DispatchQueue::~DispatchQueue() { stop(); }

void DispatchQueue::async(Task task) { asyncAfter(Duration::zero(), std::move(task)); }

void DispatchQueue::asyncAfter(Duration delay, Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.emplace(std::make_pair(Clock::now() + delay, submitted_++), std::move(task));
    }
    changed_.notify_all();
}

void DispatchQueue::sync(Task task) {
    // The queued task alone owns the promise: dropped unrun, it releases the waiter as well.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // Capturing `task` by reference works because sync waits until it has run or been dropped.
        // Calling sync from this queue's own thread would wait forever.
        tasks_.emplace(std::make_pair(Clock::now(), submitted_++), [&task, done = std::move(done)] {
            task();
            done->set_value();
        });
    }
    changed_.notify_all();
    finished.wait();
}

void DispatchQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // A repeated stop, as from the destructor, finds nothing to join.
    if (thread_.joinable()) thread_.join();
}

void DispatchQueue::runTasks() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) break;
        if (tasks_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const auto first = tasks_.begin();
        if (first->first.first > Clock::now()) {
            changed_.wait_until(lock, first->first.first);
            continue;
        }
        Task task = std::move(first->second);
        tasks_.erase(first);
        // Unlocked so that the task can itself queue more work.
        lock.unlock();
        task();
        lock.lock();
    }
    // Dropping unrun tasks breaks their promises, which releases callers waiting in sync.
    tasks_.clear();
}

}  // namespace corvanta
