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

HistoryWorker::~HistoryWorker() = default;

void HistoryWorker::submit(Job job, Job retry, std::function<void(bool)> done) {
    if (!retry) retry = job;
    queue_.push_back(Pending{std::move(job), std::move(retry), std::move(done)});
    runNext();
}

void HistoryWorker::runNext() {
    if (running_ || queue_.empty()) return;
    running_ = true;
    Pending pending = std::move(queue_.front());
    queue_.pop_front();
    Job job = pending.job;
    executor_->runDetached(
        TaskPriority::userInitiated,
        [store = store_, url = historyURL_, lockWait = lockWait_, job = std::move(job)] {
            if (!*store) *store = std::make_unique<HistoryStore>(url, lockWait);
            HistoryStore& history = **store;
            Finished finished;
            finished.done = job(history);
            finished.state = State{std::make_shared<const std::vector<UninstallRecord>>(history.records()),
                                   history.unsavedIDs(), history.foundUnreadableFile(), history.couldNotReadFile()};
            return finished;
        },
        [this, alive = std::weak_ptr<const int>(lifetime_), pending = std::move(pending)](Finished finished) mutable {
            if (alive.lock()) finish(std::move(pending), std::move(finished));
        });
}

void HistoryWorker::finish(Pending pending, Finished finished) {
    running_ = false;
    failuresInARow_ = finished.done ? 0 : failuresInARow_ + 1;
    if (!finished.done) {
        executor_->postAfter(nextRetryWait(), [this, alive = std::weak_ptr<const int>(lifetime_), retry = pending.retry] {
            if (alive.lock()) submit(retry);
        });
    }
    published_(std::move(finished.state), failuresInARow_);
    if (pending.done) pending.done(finished.done);
    runNext();
}

std::chrono::nanoseconds HistoryWorker::nextRetryWait() const {
    const int doublings = std::min(failuresInARow_ - 1, 5);
    return std::min<std::chrono::nanoseconds>(firstRetryWait * (1 << doublings), longestRetryWait);
}

}  // namespace corvanta
