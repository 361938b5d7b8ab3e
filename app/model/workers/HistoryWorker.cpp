/*
 * Passes jobs one at a time from a main-thread queue to background work and brings back a snapshot
 * of the store after each. `submit` queues a job, `runNext` hands over the front one, and `finish`
 * publishes the result and calls `runNext` again. A failed job's retry waits in a map until a
 * timer submits it anew, behind whatever is queued by then. The `Turn` shared with the background
 * thread settles whether that thread or the destructor runs the job in flight.
 */
#include "app/model/workers/HistoryWorker.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/FreedMemory.h"

namespace corvanta {

HistoryWorker::HistoryWorker(std::shared_ptr<Executor> executor, FileURL historyURL, std::chrono::milliseconds lockWait,
                             Published published)
    : executor_(std::move(executor)),
      historyURL_(std::move(historyURL)),
      lockWait_(lockWait),
      published_(std::move(published)) {
    // The first job makes the store, which loads the file; one that could not be read is read
    // again until it is.
    submit([](HistoryStore& store) { return !store.couldNotReadFile(); },
           [](HistoryStore& store) { return !store.couldNotReadFile() || store.reload(); });
}

HistoryWorker::~HistoryWorker() {
    const std::vector<Job> jobs = jobsNotDone();
    if (jobs.empty()) return;
    // No store exists yet if the worker ends before its first job ran.
    if (!*store_) *store_ = std::make_unique<HistoryStore>(historyURL_, lockWait_);
    for (const Job& job : jobs)
        if (!job(**store_)) return;
}

std::vector<HistoryWorker::Job> HistoryWorker::jobsNotDone() {
    std::vector<Job> jobs;
    if (running_) {
        // Waits while a thread runs it; once taken here, no thread runs it or touches the store.
        Turn& turn = *running_->turn;
        const std::lock_guard lock(turn.mutex);
        if (!turn.taken) jobs.push_back(running_->pending.job);
        else if (!turn.done) jobs.push_back(running_->pending.retry);
        turn.taken = true;
    }
    for (auto& [number, retry] : retriesWaiting_) jobs.push_back(std::move(retry));
    for (Pending& pending : queue_) jobs.push_back(std::move(pending.job));
    return jobs;
}

void HistoryWorker::submit(Job job, Job retry, std::function<void(bool)> done) {
    if (!retry) retry = job;
    queue_.push_back(Pending{std::move(job), std::move(retry), std::move(done)});
    runNext();
}

void HistoryWorker::runNext() {
    // One job in flight at a time is what lets the jobs share the store.
    if (running_ || queue_.empty()) return;
    running_ = Running{std::move(queue_.front()), std::make_shared<Turn>()};
    queue_.pop_front();
    // The work captures copies and shared pointers, not `this`, since a thread may start it after
    // the worker is gone.
    executor_->runDetached(
        TaskPriority::userInitiated,
        [store = store_, url = historyURL_, lockWait = lockWait_, job = running_->pending.job, turn = running_->turn] {
            const std::lock_guard lock(turn->mutex);
            Finished finished;
            if (turn->taken) return finished;  // the ending worker ran it
            turn->taken = true;
            if (!*store) *store = std::make_unique<HistoryStore>(url, lockWait);
            HistoryStore& history = **store;
            finished.done = turn->done = job(history);
            finished.state = State{history.sharedRecords(), history.unsavedIDs(), history.foundUnreadableFile(),
                                   history.couldNotReadFile()};
            return finished;
        },
        [this, alive = std::weak_ptr<const int>(lifetime_)](Finished finished) {
            if (alive.lock()) finish(std::move(finished));
        });
}

void HistoryWorker::finish(Finished finished) {
    Pending pending = std::move(running_->pending);
    // Cleared before the callbacks below, so that a `submit` made from one of them can start a job
    // at once.
    running_.reset();
    // The count spans all jobs: a success of any one resets the wait.
    failuresInARow_ = finished.done ? 0 : failuresInARow_ + 1;
    if (!finished.done) {
        const std::uint64_t number = nextRetryNumber_++;
        // Kept in the map rather than in the timer's closure, so that the destructor can still
        // find it.
        retriesWaiting_.emplace(number, std::move(pending.retry));
        executor_->postAfter(nextRetryWait(), [this, alive = std::weak_ptr<const int>(lifetime_), number] {
            if (!alive.lock()) return;
            if (auto waiting = retriesWaiting_.extract(number)) submit(std::move(waiting.mapped()));
        });
    }
    // The list shown until now is let go on a background thread: freeing a long one would hold up a frame.
    auto shownBefore = std::exchange(shown_, finished.state.records);
    published_(std::move(finished.state), failuresInARow_);
    executor_->detach(TaskPriority::utility, [list = std::move(shownBefore)]() mutable {
        list.reset();
        returnFreedMemory();
    });
    if (pending.done) pending.done(finished.done);
    runNext();
}

std::chrono::nanoseconds HistoryWorker::nextRetryWait() const {
    // The waits are 1, 2, 4, 8 and 16 seconds, then 32 cut to 30. The count must be at least 1
    // here, or the shift would be negative.
    const int doublings = std::min(failuresInARow_ - 1, 5);
    return std::min<std::chrono::nanoseconds>(firstRetryWait * (1 << doublings), longestRetryWait);
}

}  // namespace corvanta
