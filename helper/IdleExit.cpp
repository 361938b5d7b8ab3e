/*
 * Counts connections and runs the exit callback when a timer finds none open and no newer
 * generation.
 */
#include "helper/IdleExit.h"

namespace corvanta {

IdleExit::IdleExit(SerialQueue& queue, std::function<void()> exitProcess, SerialQueue::Duration idle)
    : queue_(queue), exitProcess_(std::move(exitProcess)), idle_(idle) {}

void IdleExit::start() {
    queue_.async([this] { armIfIdle(); });
}

void IdleExit::connectionOpened() {
    queue_.sync([this] {
        ++open_;
        ++generation_;
    });
}

void IdleExit::connectionClosed() {
    queue_.async([this] {
        if (open_ > 0) --open_;
        armIfIdle();
    });
}

void IdleExit::armIfIdle() {
    if (open_ != 0) return;
    const int armed = ++generation_;
    queue_.asyncAfter(idle_, [this, armed] {
        // The start arms generation 1, an open makes it 2, the close arms 3: timer 1 then does
        // nothing.
        if (open_ == 0 && generation_ == armed) exitProcess_();
    });
}

}  // namespace corvanta
