#pragma once

#include <map>
#include <utility>

#include "platform/foundation/SerialQueue.h"

namespace corvanta {

// A serial queue on a virtual clock: tasks run only when the test advances time.
class ManualQueue final : public SerialQueue {
public:
    void async(Task task) override { asyncAfter(Duration::zero(), std::move(task)); }
    void sync(Task task) override { task(); }
    void asyncAfter(Duration delay, Task task) override {
        tasks_.emplace(std::make_pair(now_ + delay, submitted_++), std::move(task));
    }

    // Moves the clock forward, running every task that falls due on the way, in order.
    void advance(Duration by) {
        const Duration end = now_ + by;
        while (!tasks_.empty() && tasks_.begin()->first.first <= end) {
            auto first = tasks_.begin();
            now_ = first->first.first;
            Task task = std::move(first->second);
            tasks_.erase(first);
            task();
        }
        now_ = end;
    }

private:
    Duration now_{};
    std::map<std::pair<Duration, unsigned long>, Task> tasks_;
    unsigned long submitted_ = 0;
};

}  // namespace corvanta
