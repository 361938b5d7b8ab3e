#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/model/Executor.h"
#include "kit/history/HistoryStore.h"

namespace corvanta {

// The uninstall history kept off the main thread. One HistoryStore, made, read and written only by
// jobs that run one after another through the executor's background work (a job starts once the
// one before it has come back); after each, the store's state goes to the main thread, its list of
// records shared, never copied.
//
// A job that could not finish (its save failed: the lock stayed busy, the file could not be read
// or written) is tried again later, waiting a second, then twice as long each time up to
// `longestRetryWait`; nothing it holds is dropped meanwhile. What is still to be written when the
// worker goes (the application quits) is written then, on the main thread. Main thread only.
class HistoryWorker {
public:
    // What the store held after the last job, as the main thread sees it.
    struct State {
        std::shared_ptr<const std::vector<UninstallRecord>> records =
            std::make_shared<const std::vector<UninstallRecord>>();
        std::set<std::string> unsavedIDs;
        bool foundUnreadableFile = false;
        bool couldNotReadFile = false;
    };
    // Runs on the worker; true when it is done, false when it is to be tried again.
    using Job = std::function<bool(HistoryStore&)>;
    // On the main thread after each job, with the state it left and how many attempts in a row
    // have failed (0 after one that finished).
    using Published = std::function<void(State state, int failuresInARow)>;

    static constexpr std::chrono::seconds firstRetryWait{1};
    static constexpr std::chrono::seconds longestRetryWait{30};
    static constexpr int failuresBeforeNotice = 3;

    // Loads the file on the worker at once.
    HistoryWorker(std::shared_ptr<Executor> executor, FileURL historyURL, std::chrono::milliseconds lockWait,
                  Published published);
    // Waits for the running job, then tries once each, in the order they came, the jobs not done
    // yet: the one handed to the executor if no thread has taken it, or its retry if it could not
    // finish; the retries waiting for their time; the queued jobs. It stops at the first that cannot
    // finish (the file that could not be written a moment ago seldom can be now), so that quitting
    // waits at most about one lock wait more. Nothing is published and no `done` is called.
    ~HistoryWorker();
    HistoryWorker(const HistoryWorker&) = delete;
    HistoryWorker& operator=(const HistoryWorker&) = delete;

    const FileURL& fileURL() const { return historyURL_; }

    // Queues `job`; when it fails, `retry` (empty: the job itself) is tried again later until it is
    // done. `done` runs on the main thread after the first attempt, with its answer.
    void submit(Job job, Job retry = {}, std::function<void(bool)> done = {});

private:
    struct Pending {
        Job job;
        Job retry;
        std::function<void(bool)> done;
    };
    struct Finished {
        bool done = false;
        State state;
    };
    // Whether a job handed to the executor has been taken, by a thread or by the ending worker.
    struct Turn {
        std::mutex mutex;  // held while the job runs
        bool taken = false;
        bool done = false;
    };
    struct Running {
        Pending pending;
        std::shared_ptr<Turn> turn;  // shared with the thread that runs it
    };

    void runNext();
    void finish(Finished finished);
    std::chrono::nanoseconds nextRetryWait() const;
    std::vector<Job> jobsNotDone();

    std::shared_ptr<Executor> executor_;
    FileURL historyURL_;
    std::chrono::milliseconds lockWait_;
    Published published_;
    // Made by the first job; afterwards only the running job touches it.
    std::shared_ptr<std::unique_ptr<HistoryStore>> store_ = std::make_shared<std::unique_ptr<HistoryStore>>();
    std::deque<Pending> queue_;
    // Jobs whose attempt failed, waiting for their time to be tried again, in the order they failed.
    std::map<std::uint64_t, Job> retriesWaiting_;
    std::uint64_t nextRetryNumber_ = 0;
    // The job handed to the executor and not finished yet, if any.
    std::optional<Running> running_;
    // The list the main thread was last given.
    std::shared_ptr<const std::vector<UninstallRecord>> shown_;
    int failuresInARow_ = 0;
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

}  // namespace corvanta
