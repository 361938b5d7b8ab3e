/*
 * Moves length-prefixed messages over a stream socket, with one absolute deadline covering all the
 * partial reads or writes of a message. Each step polls for readiness with the time that is left
 * and then makes a non-blocking call, so a peer that sends a few bytes at a time does not stretch
 * the total wait. Failures come back as a TransportError; after one, the stream may stand in the
 * middle of a frame, so the next bytes need not be a header.
 */
#include "platform/xpc/Frame.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace corvanta {
namespace {

using Kind = TransportError::Kind;

// Milliseconds left for poll(2), never negative, rounded up so that a wait does not end early.
int millisecondsUntil(Deadline deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // poll takes an int, so a wait of more than about 24.8 days is cut to the largest value that
    // fits.
    return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
}

Result<Done, TransportError> waitFor(int fd, short events, Deadline deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
        // This includes POLLERR and POLLHUP, which poll reports unasked; the recv or send that
        // follows then finds the actual cause.
        if (ready > 0) return Done{};
        if (ready == 0) return fail(TransportError{Kind::timedOut, 0});
        if (errno != EINTR) return fail(TransportError{Kind::ioFailed, errno});
    }
}

// A size of 0 succeeds without touching the socket, which is how a frame with an empty body is
// completed.
Result<Done, TransportError> readExactly(int fd, char* buffer, std::size_t size, Deadline deadline) {
    std::size_t done = 0;
    while (done < size) {
        auto ready = waitFor(fd, POLLIN, deadline);
        if (!ready) return ready;
        const ssize_t n = ::recv(fd, buffer + done, size - done, MSG_DONTWAIT);
        // At least one byte was asked for, so 0 can only mean that the peer has closed its end.
        if (n == 0) return fail(TransportError{Kind::closedWithoutReply, 0});
        if (n < 0) {
            // Readiness is only a hint, so EAGAIN can still follow it; going back through waitFor
            // keeps the deadline in force.
            if (errno == EINTR || errno == EAGAIN) continue;
            if (errno == ECONNRESET) return fail(TransportError{Kind::closedWithoutReply, 0});
            return fail(TransportError{Kind::ioFailed, errno});
        }
        done += static_cast<std::size_t>(n);
    }
    return Done{};
}

}  // namespace

std::size_t announcedFrameLength(const unsigned char* header) {
    // Each byte is widened before its shift, so the top one cannot run into the sign bit of an
    // int. The bytes 00 01 02 03 give 65536 + 512 + 3 = 66051.
    return (std::size_t{header[0]} << 24) | (std::size_t{header[1]} << 16) | (std::size_t{header[2]} << 8) |
           std::size_t{header[3]};
}

Result<std::string, TransportError> readFrame(int fd, Deadline deadline,
                                              std::optional<std::chrono::milliseconds> restWait) {
    unsigned char header[4];
    auto gotFirst = readExactly(fd, reinterpret_cast<char*>(header), 1, deadline);
    if (!gotFirst) return fail(gotFirst.error());
    // The first byte is read by itself so that a peer may stay idle until the deadline, yet must
    // finish a frame promptly once it has begun one. Taking the minimum means that restWait can
    // shorten the caller's deadline but not extend it.
    if (restWait) deadline = std::min(deadline, std::chrono::steady_clock::now() + *restWait);
    auto gotHeader = readExactly(fd, reinterpret_cast<char*>(header) + 1, sizeof header - 1, deadline);
    if (!gotHeader) return fail(gotHeader.error());
    const std::size_t length = announcedFrameLength(header);
    // Checked before the string is allocated, so a header of FF FF FF FF costs an error and not a
    // buffer of 4 GiB.
    if (length > maxFrameBytes) return fail(TransportError{Kind::frameTooLarge, 0});
    std::string body(length, '\0');
    auto gotBody = readExactly(fd, body.data(), body.size(), deadline);
    if (!gotBody) return fail(gotBody.error());
    return body;
}

Result<Done, TransportError> writeFrame(int fd, std::string_view body, Deadline deadline) {
    if (body.size() > maxFrameBytes) return fail(TransportError{Kind::frameTooLarge, 0});
    const auto length = static_cast<std::uint32_t>(body.size());
    // Header and body share one buffer, so a partial send resumes from a single offset. A body of
    // 258 bytes is announced as 00 00 01 02.
    std::string frame{static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                      static_cast<char>(length >> 8), static_cast<char>(length)};
    frame.append(body);
    std::size_t sent = 0;
    while (sent < frame.size()) {
        auto ready = waitFor(fd, POLLOUT, deadline);
        if (!ready) return ready;
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            if (errno == EPIPE || errno == ECONNRESET) return fail(TransportError{Kind::closedWithoutReply, 0});
            return fail(TransportError{Kind::ioFailed, errno});
        }
        sent += static_cast<std::size_t>(n);
    }
    return Done{};
}

}  // namespace corvanta
