/*
 * An accepting thread hands connections to a fixed pool of workers through a queue. run() starts
 * the workers, accepts on its own thread until stop() is called, then sets stopping_ and joins the
 * workers, which empty the queue first. One mutex guards the queue, the counters and both flags,
 * and one condition variable wakes either side. The eventfd repeats the stop request for poll(),
 * which can't wait on a condition variable.
 */
#include "platform/xpc/XpcListener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/xpc/Frame.h"

namespace corvanta {

XpcListener::XpcListener(UniqueFd listeningSocket, Hooks hooks, Limits limits)
    : listening_(std::move(listeningSocket)),
      stopEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      hooks_(std::move(hooks)),
      limits_(limits) {}

// Signals twice because the accepting thread sleeps in two places: changed_ ends its wait for a
// free slot, the eventfd its poll(). Nothing reads the eventfd, so it stays readable and a stop
// before run() still counts.
void XpcListener::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    changed_.notify_all();
    const std::uint64_t one = 1;
    // Only fails when the counter would overflow, i.e. it is already signalled.
    [[maybe_unused]] const ssize_t written = ::write(stopEvent_.get(), &one, sizeof one);
}

void XpcListener::run() {
    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i < limits_.maxConnections; ++i) workers.emplace_back([this] { work(); });
    acceptUntilStopped();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Joining the workers lets them serve what was already accepted.
}

void XpcListener::acceptUntilStopped() {
    if (!stopEvent_ || !listening_) return;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Queued and busy connections both count: with a limit of 8, five busy and three
            // queued hold back the next accept.
            changed_.wait(lock, [this] { return stopRequested_ || busy_ + waiting_.size() < limits_.maxConnections; });
            if (stopRequested_) return;
        }
        pollfd watched[2] = {{stopEvent_.get(), POLLIN, 0}, {listening_.get(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[0].revents != 0) return;
        if (watched[1].revents == 0) continue;
        UniqueFd connection(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection) {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: give the system a moment instead of spinning.
            pollfd stopOnly{stopEvent_.get(), POLLIN, 0};
            if (::poll(&stopOnly, 1, 100) > 0) return;
            continue;
        }
        const auto peer = peerCredentials(connection.get());
        if (!peer) continue;
        {
            std::lock_guard lock(mutex_);
            std::size_t& open = openPerUser_[peer.value().uid];
            if (open >= limits_.maxConnectionsPerUser) continue;
            ++open;
        }
        // Called before queueing, so connectionClosed can't come first, and without the lock,
        // because a hook may call stop(), which takes mutex_.
        hooks_.connectionOpened();
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back({std::move(connection), peer.value()});
        }
        changed_.notify_all();
    }
}

void XpcListener::work() {
    for (;;) {
        Accepted accepted;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
            // Tests the queue, not stopping_, so connections already accepted are still served.
            if (waiting_.empty()) return;
            accepted = std::move(waiting_.front());
            waiting_.pop_front();
            // Popping and counting under one lock keeps the sum steady, so the accepting thread
            // sees no false free slot.
            ++busy_;
        }
        serve(accepted.connection.get(), accepted.peer);
        // Closed before the counts drop, so a freed slot means a closed descriptor.
        accepted.connection.reset();
        hooks_.connectionClosed();
        {
            std::lock_guard lock(mutex_);
            --busy_;
            if (--openPerUser_[accepted.peer.uid] == 0) openPerUser_.erase(accepted.peer.uid);
        }
        changed_.notify_all();
    }
}

void XpcListener::serve(int connection, const PeerCredentials& peer) const {
    if (!hooks_.admits(peer)) return;
    const auto body =
        readFrame(connection, std::chrono::steady_clock::now() + limits_.requestWait, limits_.frameWait);
    if (!body) return;
    const auto request = decodeXpcRequest(body.value(), limits_.maxItems);
    if (!request) return;
    // Asked again: the peer may have started another program while its request was on the way.
    if (!hooks_.admits(peer)) return;
    const auto reply = hooks_.respond(*request, peer);
    if (!reply) return;
    [[maybe_unused]] const auto sent = writeFrame(connection, *reply, std::chrono::steady_clock::now() + limits_.replyWait);
}

}  // namespace corvanta
