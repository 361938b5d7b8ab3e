#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// Reads one variable of the environment; nullptr when it is not set.
using EnvironmentReader = std::function<const char*(const char* name)>;

// The descriptor a service manager hands over.
inline constexpr int firstActivatedFd = 3;

// Takes over the listening socket passed by socket activation: LISTEN_PID must name this
// process, LISTEN_FDS must be exactly "1", and descriptor 3 must be a listening Unix stream
// socket. On success the descriptor is marked close-on-exec and owned by the result.
// The error is a short reason for the start-up message.
Result<UniqueFd, std::string> takeActivatedListeningSocket(const EnvironmentReader& environment, pid_t self);

}  // namespace corvanta
