#pragma once

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace corvanta {

// The longest time between two ticks of a 5 ms timer on the window's thread, from `start` until
// `longestMilliseconds`.
class TickGaps {
public:
    TickGaps() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        longest_ = {};
        last_ = std::chrono::steady_clock::now();
        timer_.start(5);
    }
    double longestMilliseconds() {
        timer_.stop();
        return std::chrono::duration<double, std::milli>(longest_).count();
    }

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration longest_{};
};

}  // namespace corvanta
