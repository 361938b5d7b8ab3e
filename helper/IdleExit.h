#pragma once

#include <chrono>
#include <functional>

#include "platform/foundation/SerialQueue.h"

namespace corvanta {

// Ends the helper once nobody needs it: `idle` after the start, or after the last connection
// closed. Every opened connection and every newer timer cancels the timers armed before it
// (a generation counter). The counters are touched only on `queue`.
class IdleExit {
public:
    IdleExit(SerialQueue& queue, std::function<void()> exitProcess,
             SerialQueue::Duration idle = std::chrono::seconds(30));

    // Arms the first timer, so that a helper nobody connects to still ends.
    void start();
    // Synchronous: the count is raised before the connection can close.
    void connectionOpened();
    void connectionClosed();

private:
    void armIfIdle();

    SerialQueue& queue_;
    std::function<void()> exitProcess_;
    SerialQueue::Duration idle_;
    int open_ = 0;
    int generation_ = 0;
};

}  // namespace corvanta
