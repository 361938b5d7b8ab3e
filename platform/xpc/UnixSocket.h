#pragma once

#include <sys/types.h>

#include <string>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/xpc/Frame.h"

namespace corvanta {

// Who is on the other end of a Unix socket, as the kernel recorded it when the connection was
// made: the process id and the effective user and group ids.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    friend bool operator==(const PeerCredentials&, const PeerCredentials&) = default;
};

Result<PeerCredentials, Errno> peerCredentials(int socketFd);

// Connects a stream socket to `path`, waiting at most until the deadline when the listener's
// queue is full. Paths longer than a socket address holds fail with ENAMETOOLONG.
Result<UniqueFd, Errno> connectUnixSocket(const std::string& path, Deadline deadline);

// Binds and listens at `path` (which must not exist) and sets its mode; what the service
// manager does before it hands the socket over.
Result<UniqueFd, Errno> listenOnUnixSocket(const std::string& path, mode_t mode);

// True when `fd` is a listening Unix stream socket.
bool isListeningUnixStreamSocket(int fd);

}  // namespace corvanta
