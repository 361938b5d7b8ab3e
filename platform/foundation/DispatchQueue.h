#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/foundation/SerialQueue.h"

namespace corvanta {

// A serial queue on a thread of its own. stop() (or destruction) waits for the running task,
// drops the tasks not yet due and joins the thread; tasks submitted afterwards never run.
class DispatchQueue final : public SerialQueue {
public:
    DispatchQueue();
    ~DispatchQueue() override;
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    void async(Task task) override;
    void sync(Task task) override;
    void asyncAfter(Duration delay, Task task) override;
    void stop();

private:
    using Clock = std::chrono::steady_clock;
    void runTasks();

    std::mutex mutex_;
    std::condition_variable changed_;
    // Keyed by due time, then submission order, so equal times keep their order.
    std::map<std::pair<Clock::time_point, std::uint64_t>, Task> tasks_;
    std::uint64_t submitted_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace corvanta
