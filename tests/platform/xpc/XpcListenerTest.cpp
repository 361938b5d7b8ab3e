/*
 * Runs a real listener on a Unix socket and calls it through the real client. The fixture wraps
 * the connection hooks to count openings and closings, serves on its own thread and stops that
 * thread at the end. Tests replace single hooks to refuse peers, withhold answers, block inside a
 * request or stop the listener from within. Others speak to the socket directly to send malformed
 * or unfinished frames. What the client gets back, a reply or a kind of transport error, is the
 * main thing checked.
 */
#include "platform/xpc/XpcListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xpc/XpcCall.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using Kind = TransportError::Kind;

// A listener on a socket in a temporary folder, served on its own thread until the fixture ends.
class XpcListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the client only trusts a listener running as root";
        socketPath_ = folder_.path() + "/helper.sock";
    }

    // Stopping comes first, since run would otherwise not return and join would wait forever. It
    // must also precede the destruction of the members, as the thread uses listener_ and a
    // joinable thread may not be destroyed. The checks cover skipped tests and those that already
    // joined or dropped the listener.
    void TearDown() override {
        if (listener_) listener_->stop();
        if (thread_.joinable()) thread_.join();
    }

    // The fixture's counters go up before a test's own hook runs, so they are current even if that
    // hook stops the listener.
    void start(XpcListener::Hooks hooks, XpcListener::Limits limits = {}) {
        auto opened = std::move(hooks.connectionOpened);
        auto closed = std::move(hooks.connectionClosed);
        hooks.connectionOpened = [this, opened] { ++opened_; if (opened) opened(); };
        hooks.connectionClosed = [this, closed] { ++closed_; if (closed) closed(); };
        // The socket is already listening when the thread starts, so a client may connect as soon
        // as start returns; it waits in the queue until run gets to it.
        listener_ = std::make_unique<XpcListener>(listenOnUnixSocket(socketPath_, 0666).value(), std::move(hooks), limits);
        thread_ = std::thread([this] { listener_->run(); });
    }

    static XpcListener::Hooks echoing() {
        return {nullptr, nullptr, [](const PeerCredentials&) { return true; },
                [](const XpcRequest& request, const PeerCredentials& peer) -> std::optional<std::string> {
                    // Selector, item count and user id in one string: the default call from root
                    // gives "echo:2:0".
                    return request.selector + ":" + std::to_string(request.items.size()) + ":" + std::to_string(peer.uid);
                }};
    }

    Result<std::string, TransportError> call(XpcRequest request = {"echo", {"a", "b"}, false}) const {
        return callXpcService(socketPath_, request, std::chrono::steady_clock::now() + 10s);
    }

    TemporaryFolder folder_;
    std::string socketPath_;
    std::unique_ptr<XpcListener> listener_;
    std::thread thread_;
    // Atomic because the hooks count on the listener's side while the test thread reads.
    std::atomic<int> opened_{0};
    std::atomic<int> closed_{0};
};

TEST_F(XpcListenerTest, AnswersOneRequestPerConnectionWithThePeersIdentity) {
    start(echoing());
    EXPECT_EQ(call().valueOr("failed"), "echo:2:0");
    EXPECT_EQ(call({"other", {}, true}).valueOr("failed"), "other:0:0");
    // The client can have its reply before the closing hook has run, so the counts are final only
    // once the thread is joined.
    listener_->stop();
    thread_.join();
    EXPECT_EQ(opened_, 2);
    EXPECT_EQ(closed_, 2);
}

TEST_F(XpcListenerTest, ClosesWithoutAReplyWhenThePeerOrTheRequestIsRefused) {
    auto hooks = echoing();
    hooks.admits = [](const PeerCredentials&) { return false; };
    start(std::move(hooks));
    const auto refused = call();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Kind::closedWithoutReply);
}

TEST_F(XpcListenerTest, ClosesWithoutAReplyWhenTheServiceHasNoAnswer) {
    auto hooks = echoing();
    hooks.respond = [](const XpcRequest& request, const PeerCredentials&) -> std::optional<std::string> {
        if (request.selector == "known") return std::string("yes");
        return std::nullopt;
    };
    start(std::move(hooks));
    // An empty answer closes this connection without a frame, and the next call shows that the
    // refusal stays limited to it.
    EXPECT_EQ(call({"unknown", {}, false}).error().kind, Kind::closedWithoutReply);
    EXPECT_EQ(call({"known", {}, false}).valueOr("failed"), "yes") << "the listener goes on serving";
}

TEST_F(XpcListenerTest, AMalformedRequestClosesTheConnection) {
    start(echoing());
    auto connection = connectUnixSocket(socketPath_, std::chrono::steady_clock::now() + 10s);
    ASSERT_TRUE(connection);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The frame and the JSON are well formed; the number among the items, where strings belong, is
    // what makes the request invalid.
    ASSERT_TRUE(writeFrame(connection.value().get(), R"({"selector":"echo","items":[1],"force":false})", deadline));
    EXPECT_EQ(readFrame(connection.value().get(), deadline).error().kind, Kind::closedWithoutReply);
}

TEST_F(XpcListenerTest, NeverServesMoreConnectionsAtOnceThanItsCap) {
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    int mostInside = 0;
    bool release = false;
    auto hooks = echoing();
    // Holds each request until release is set, so the connections in service pile up to the cap.
    // mostInside keeps the highest number seen at once.
    hooks.respond = [&](const XpcRequest&, const PeerCredentials&) -> std::optional<std::string> {
        std::unique_lock lock(mutex);
        mostInside = std::max(mostInside, ++inside);
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        --inside;
        return std::string("done");
    };
    // The first limit is the cap of two connections; the waits are long enough not to interfere.
    start(std::move(hooks), {2, 10s, 10s});
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int i = 0; i < 5; ++i)
        clients.emplace_back([&] { if (call().valueOr("") == "done") ++answered; });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return inside == 2; }));
        // The other three are still queued: nothing beyond the cap was accepted.
        EXPECT_LE(opened_.load(), 2);
        // Set under the mutex, so a handler cannot check the old value and then miss the
        // notification. Handlers entered later find it set and do not wait.
        release = true;
    }
    changed.notify_all();
    for (auto& client : clients) client.join();
    // All five get answers, so the connections beyond the cap were kept waiting and not turned
    // away.
    EXPECT_EQ(answered, 5);
    EXPECT_EQ(mostInside, 2);
}

TEST_F(XpcListenerTest, StopsFromAHookAfterServingWhatItAccepted) {
    auto hooks = echoing();
    // Calls stop while the listener is still inside its own hook, which must not deadlock.
    hooks.connectionClosed = [this] { listener_->stop(); };
    start(std::move(hooks));
    EXPECT_EQ(call().valueOr("failed"), "echo:2:0");
    // Returns without a stop from the test, so the hook alone ended run.
    thread_.join();
    // Destroying the listener closes its socket but leaves the socket file, hence ECONNREFUSED and
    // not the ENOENT of a missing path.
    listener_.reset();
    EXPECT_EQ(call().error(), (TransportError{Kind::connectFailed, ECONNREFUSED})) << "nobody listens any more";
}

// True when the peer closed the connection before the deadline.
bool closedByPeer(int fd, std::chrono::steady_clock::time_point deadline) {
    pollfd entry{fd, POLLIN, 0};
    // Rounds up, so that 0.4 ms left becomes a wait of 1 ms rather than none. A time already past
    // is raised to 0, because poll waits without limit on a negative timeout.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (::poll(&entry, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) return false;
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    // Zero bytes is an orderly close, and ECONNRESET is a close with data left unread. A byte that
    // does arrive means the connection is still being served.
    return got == 0 || (got < 0 && errno == ECONNRESET);
}

TEST_F(XpcListenerTest, OneUserGetsTwoConnectionsAndAFrameItStartedOnlyAShortWhileToFinish) {
    // The waits are far apart on purpose: a close within the 30 s allowed below can come from the
    // 1 s frame limit but not from the 60 s request limit.
    start(echoing(), {.requestWait = 60s, .frameWait = 1s});
    std::vector<UniqueFd> held;
    for (int i = 0; i < 2; ++i) {
        auto connection = connectUnixSocket(socketPath_, std::chrono::steady_clock::now() + 10s);
        ASSERT_TRUE(connection);
        // Two of the four header bytes start a frame that is never finished, which keeps the
        // connection occupied.
        ASSERT_EQ(::send(connection.value().get(), "\0\0", 2, MSG_NOSIGNAL), 2);
        held.push_back(std::move(connection.value()));
    }
    EXPECT_EQ(call().error().kind, Kind::closedWithoutReply) << "a third connection of the same user";
    for (const auto& connection : held)
        EXPECT_TRUE(closedByPeer(connection.get(), std::chrono::steady_clock::now() + 30s));
    // Once the two stalled connections are closed, the same user is served again.
    EXPECT_EQ(call().valueOr("failed"), "echo:2:0");
}

TEST_F(XpcListenerTest, APeerIsAskedAgainAfterItsRequestArrived) {
    auto hooks = echoing();
    std::atomic<int> asked{0};
    std::atomic<bool> answered{false};
    // Admits the peer on connecting and refuses it the second time, so the request arrives but
    // must not reach respond.
    hooks.admits = [&](const PeerCredentials&) { return ++asked == 1; };
    hooks.respond = [&](const XpcRequest&, const PeerCredentials&) -> std::optional<std::string> {
        answered = true;
        return std::string("yes");
    };
    start(std::move(hooks));
    EXPECT_EQ(call().error().kind, Kind::closedWithoutReply);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(answered);
}

TEST_F(XpcListenerTest, TheClientRefusesAListenerWhoseFolderOthersCanChange) {
    start(echoing());
    // The listener is still running as root and would answer; the client itself turns it down, as
    // the different error kind shows.
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0777), 0);
    const auto refused = call();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Kind::peerUntrusted);
}

// Needs neither the fixture nor root, because the connection fails before there is a peer to
// judge. The system error is kept in the result and ends up in the description.
TEST(XpcCall, AMissingSocketIsAFailedConnection) {
    TemporaryFolder folder;
    const auto result = callXpcService(folder.path() + "/none.sock", {"s", {}, false},
                                       std::chrono::steady_clock::now() + 10s);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), (TransportError{Kind::connectFailed, ENOENT}));
    EXPECT_EQ(result.error().description(), "Could not connect to the privileged helper: No such file or directory.");
}

}  // namespace
}  // namespace corvanta
