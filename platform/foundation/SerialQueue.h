#pragma once

#include <chrono>
#include <functional>

namespace corvanta {

// Runs tasks one after another, in the order they become due.
class SerialQueue {
public:
    using Task = std::function<void()>;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~SerialQueue() = default;
    virtual void async(Task task) = 0;
    // Runs the task on the queue and returns once it has run. Never call it from a task.
    virtual void sync(Task task) = 0;
    virtual void asyncAfter(Duration delay, Task task) = 0;
};

}  // namespace corvanta
