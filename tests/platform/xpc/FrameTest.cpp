/*
 * Tests the framing of messages on a stream socket: a four-byte length, most significant byte
 * first, followed by the body. Each test talks over a socket pair, with the frame functions
 * usually on the near end and the far end acting as the peer. Together they cover the size cap in
 * both directions, cut-off frames, a peer that falls silent and one that is gone.
 */
#include "platform/xpc/Frame.h"

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using Kind = TransportError::Kind;

// Both ends close with the struct; a failed socketpair leaves them empty, and the first use then
// fails the test.
struct SocketPair {
    UniqueFd near;
    UniqueFd far;
    SocketPair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            near.reset(fds[0]);
            far.reset(fds[1]);
        }
    }
    void send(const std::string& bytes) const {
        ASSERT_EQ(::write(far.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
};

Deadline soon() { return std::chrono::steady_clock::now() + 5s; }

// Builds the length by hand, so the tests can announce bodies that are never sent. A length of 5
// gives the bytes 0, 0, 0, 5.
std::string header(std::uint32_t length) {
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
            static_cast<char>(length)};
}

TEST(Frame, RoundTripsBodiesUpToTheCap) {
    for (const std::string& body : {std::string(), std::string("{\"a\":1}"), std::string(maxFrameBytes, 'x')}) {
        SocketPair pair;
        // The far end reads concurrently so that a body larger than the socket buffer fits through.
        std::string received;
        std::thread reader([&] { received = readFrame(pair.far.get(), soon()).valueOr("failed"); });
        ASSERT_TRUE(writeFrame(pair.near.get(), body, soon()));
        // Joining comes before the comparison, as the reader thread writes received.
        reader.join();
        EXPECT_EQ(received, body);
    }
}

TEST(Frame, RefusesToWriteMoreThanTheCap) {
    SocketPair pair;
    const auto written = writeFrame(pair.near.get(), std::string(maxFrameBytes + 1, 'x'), soon());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, Kind::frameTooLarge);
}

TEST(Frame, ChecksTheAnnouncedLengthBeforeReadingTheBody) {
    SocketPair pair;
    // The body never comes: the reader must refuse from the header alone instead of waiting.
    pair.send(header(maxFrameBytes + 1));
    const auto frame = readFrame(pair.near.get(), soon());
    ASSERT_FALSE(frame);
    EXPECT_EQ(frame.error().kind, Kind::frameTooLarge);
    // The refusal took just the four header bytes, so this header is read from its start.
    pair.send(header(0xFFFFFFFFu));
    EXPECT_EQ(readFrame(pair.near.get(), soon()).error().kind, Kind::frameTooLarge);
}

TEST(Frame, ATruncatedFrameIsAClosedConnection) {
    const std::string whole = header(5) + "hello";
    // Cuts 0 to 3 end inside the header, 4 ends right after it, and 5 to 8 end inside the body.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SocketPair pair;
        pair.send(whole.substr(0, cut));
        pair.far.reset();
        const auto frame = readFrame(pair.near.get(), soon());
        ASSERT_FALSE(frame) << cut;
        EXPECT_EQ(frame.error().kind, Kind::closedWithoutReply) << cut;
    }
}

TEST(Frame, ASilentPeerRunsIntoTheDeadline) {
    SocketPair pair;
    pair.send(header(5) + "he");
    // Two of five bytes have come and the far end stays open, so there is no end of file and the
    // deadline must end the read.
    const auto frame = readFrame(pair.near.get(), std::chrono::steady_clock::now() + 20ms);
    ASSERT_FALSE(frame);
    EXPECT_EQ(frame.error().kind, Kind::timedOut);
}

TEST(Frame, WritingToAClosedPeerIsAClosedConnectionNotASignal) {
    SocketPair pair;
    pair.far.reset();
    // Writing to a closed socket raises SIGPIPE by default, which would end the whole test
    // process.
    const auto written = writeFrame(pair.near.get(), "x", soon());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, Kind::closedWithoutReply);
}

}  // namespace
}  // namespace corvanta
