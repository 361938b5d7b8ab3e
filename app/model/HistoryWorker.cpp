/*
 * Runs jobs on one history store in the background, one at a time, and publishes the store's state
 * after each. A submitted job joins the queue, starts when nothing else runs, and comes back to
 * the main thread in finish, which starts the next. A failed job's retry waits on a timer, then
 * joins the end of the queue. The store is made by whichever job runs first.
 */
#include "app/model/HistoryWorker.h"

#include <algorithm>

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

// Runs what is still owed on the destroying thread, so pending changes are not dropped: the
// running job, then waiting retries, then the queue. The first failure ends the loop.
HistoryWorker::~HistoryWorker() {
    const std::vector<Job> jobs = jobsNotDone();
    if (jobs.empty()) return;
    if (!*store_) *store_ = std::make_unique<HistoryStore>(historyURL_, lockWait_);
    for (const Job& job : jobs)
        if (!job(**store_)) return;
}

std::vector<HistoryWorker::Job> HistoryWorker::jobsNotDone() {
    std::vector<Job> jobs;
    if (runningTurn_) {
        // Waits while a thread runs it; once taken here, no thread runs it or touches the store.
        const std::lock_guard lock(runningTurn_->mutex);
        // A job not yet taken is owed whole. One that ran and failed, but has not reached finish,
        // is owed as its retry.
        if (!runningTurn_->taken) jobs.push_back(running_->job);
        else if (!runningTurn_->done) jobs.push_back(running_->retry);
        runningTurn_->taken = true;
    }
    for (auto& [number, retry] : retriesWaiting_) jobs.push_back(std::move(retry));
    for (Pending& pending : queue_) jobs.push_back(std::move(pending.job));
    return jobs;
}

void HistoryWorker::submit(Job job, Job retry, std::function<void(bool)> done) {
    // Must copy the job before the next line moves it.
    if (!retry) retry = job;
    queue_.push_back(Pending{std::move(job), std::move(retry), std::move(done)});
    runNext();
}

void HistoryWorker::runNext() {
    if (running_ || queue_.empty()) return;
    Pending pending = std::move(queue_.front());
    queue_.pop_front();
    running_ = Pending{pending.job, pending.retry, {}};
    runningTurn_ = std::make_shared<Turn>();
    // The background closure holds no pointer to the worker, so it may outlive it. The store,
    // shared with the worker, is touched under the turn's mutex.
    executor_->runDetached(
        TaskPriority::userInitiated,
        [store = store_, url = historyURL_, lockWait = lockWait_, job = running_->job, turn = runningTurn_] {
            const std::lock_guard lock(turn->mutex);
            Finished finished;
            if (turn->taken) return finished;  // the ending worker ran it
            turn->taken = true;
            if (!*store) *store = std::make_unique<HistoryStore>(url, lockWait);
            HistoryStore& history = **store;
            finished.done = turn->done = job(history);
            finished.state = State{std::make_shared<const std::vector<UninstallRecord>>(history.records()),
                                   history.unsavedIDs(), history.foundUnreadableFile(), history.couldNotReadFile()};
            return finished;
        },
        [this, alive = std::weak_ptr<const int>(lifetime_), pending = std::move(pending)](Finished finished) mutable {
            if (alive.lock()) finish(std::move(pending), std::move(finished));
        });
}

void HistoryWorker::finish(Pending pending, Finished finished) {
    // Cleared first, so a callback below that submits a job can start it at once; the closing
    // runNext then finds it running and returns.
    running_.reset();
    runningTurn_.reset();
    failuresInARow_ = finished.done ? 0 : failuresInARow_ + 1;
    if (!finished.done) {
        const std::uint64_t number = nextRetryNumber_++;
        retriesWaiting_.emplace(number, pending.retry);
        executor_->postAfter(nextRetryWait(), [this, alive = std::weak_ptr<const int>(lifetime_), number] {
            if (!alive.lock()) return;
            if (auto waiting = retriesWaiting_.extract(number)) submit(std::move(waiting.mapped()));
        });
    }
    published_(std::move(finished.state), failuresInARow_);
    if (pending.done) pending.done(finished.done);
    runNext();
}

// Needs at least one failure, which finish counts beforehand. Failures 1, 2 and 3 wait 1, 2 and 4
// times firstRetryWait; from the sixth on the factor stays 32, and longestRetryWait caps the
// result.
std::chrono::nanoseconds HistoryWorker::nextRetryWait() const {
    const int doublings = std::min(failuresInARow_ - 1, 5);
    return std::min<std::chrono::nanoseconds>(firstRetryWait * (1 << doublings), longestRetryWait);
}

}  // namespace corvanta
