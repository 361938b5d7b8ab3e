#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/xpc/TransportError.h"

namespace corvanta {

using Deadline = std::chrono::steady_clock::time_point;

// A frame is a 4-byte big-endian length followed by that many bytes of UTF-8 JSON (or text).
inline constexpr std::size_t maxFrameBytes = 1u << 20;

inline constexpr std::size_t frameHeaderBytes = 4;

// The body length announced by a frame's header (its first frameHeaderBytes bytes).
std::size_t announcedFrameLength(const unsigned char* header);

// Reads one frame from a stream socket; the announced length is checked against the cap before
// any of the body is read. Fails with timedOut when the deadline passes, or, with `restWait`, when
// the rest of the frame has not come within that wait after its first byte.
Result<std::string, TransportError> readFrame(int fd, Deadline deadline,
                                              std::optional<std::chrono::milliseconds> restWait = std::nullopt);

// Writes one frame (bodies above the cap are refused) without raising SIGPIPE.
Result<Done, TransportError> writeFrame(int fd, std::string_view body, Deadline deadline);

}  // namespace corvanta
