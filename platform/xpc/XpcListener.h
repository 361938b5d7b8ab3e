#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/UniqueFd.h"
#include "platform/xpc/UnixSocket.h"
#include "platform/xpc/XpcRequest.h"

namespace corvanta {

// Serves one request per connection on a listening Unix stream socket, with at most
// `maxConnections` connections open at a time (further clients wait in the socket's queue) and at
// most `maxConnectionsPerUser` of them from one user (a user's further connections are closed at
// once), so that no one user can hold every slot. A peer that is not admitted (asked before and
// again after its request is read), a request that is not one well-formed frame in time, or a
// request the service does not answer closes the connection without a reply.
class XpcListener {
public:
    struct Hooks {
        // Runs on the accepting thread before the connection is served.
        std::function<void()> connectionOpened;
        // Runs on a worker after the connection was closed, for every opened connection.
        std::function<void()> connectionClosed;
        std::function<bool(const PeerCredentials&)> admits;
        // The reply body, or nothing to close without a reply.
        std::function<std::optional<std::string>(const XpcRequest&, const PeerCredentials&)> respond;
    };
    struct Limits {
        std::size_t maxConnections = 8;
        // The wait for a request's first byte.
        std::chrono::milliseconds requestWait{10'000};
        std::chrono::milliseconds replyWait{10'000};
        std::size_t maxConnectionsPerUser = 2;
        // Once a request's first byte has come, the wait for the rest of its frame.
        std::chrono::milliseconds frameWait{2'000};
        // A request with more items is malformed.
        std::size_t maxItems = 1024;
    };

    XpcListener(UniqueFd listeningSocket, Hooks hooks, Limits limits);
    XpcListener(const XpcListener&) = delete;
    XpcListener& operator=(const XpcListener&) = delete;

    // Accepts and serves until stop(); returns once every accepted connection was served.
    void run();
    // Ends run(); callable from any thread, from a hook, and before run().
    void stop();

private:
    void acceptUntilStopped();
    void work();
    void serve(int connection, const PeerCredentials& peer) const;

    struct Accepted {
        UniqueFd connection;
        PeerCredentials peer;
    };

    UniqueFd listening_;
    UniqueFd stopEvent_;
    Hooks hooks_;
    Limits limits_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Accepted> waiting_;
    std::map<uid_t, std::size_t> openPerUser_;  // accepted and not yet closed
    std::size_t busy_ = 0;
    bool stopRequested_ = false;
    bool stopping_ = false;  // set once nothing more will be accepted; workers then drain the queue
};

}  // namespace corvanta
