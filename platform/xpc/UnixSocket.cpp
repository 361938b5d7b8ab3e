/*
 * Sets up and inspects Unix stream sockets: connecting with a limit on the wait, listening at a
 * path, and reading who is at the other end. Connecting and listening both build the address
 * first, so an unusable path fails before a socket is created. New descriptors are held in a
 * UniqueFd from the start, which owns them through the early returns, and system errors are passed
 * on as an Errno.
 */
#include "platform/xpc/UnixSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

namespace corvanta {
namespace {

Result<sockaddr_un, Errno> socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a closing zero byte, which the zeroed address supplies:
    // sun_path has 108 bytes on Linux, so 107 is the longest length accepted. An embedded zero
    // byte would cut the name short, and a leading one would select the abstract namespace.
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos)
        return fail(Errno{ENAMETOOLONG});
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

timeval timeoutUntil(Deadline deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    const auto micro = std::chrono::ceil<std::chrono::microseconds>(left).count();
    // A zero timeout would mean "wait for ever".
    const long long bounded = micro < 1 ? 1 : micro;
    // The microseconds field must stay below one million, hence the split: 2500000 becomes 2 s and
    // 500000 microseconds.
    return timeval{static_cast<time_t>(bounded / 1000000), static_cast<suseconds_t>(bounded % 1000000)};
}

// Returns -1 on failure, which equals none of the values the results are compared with.
int socketOption(int fd, int option) {
    int value = 0;
    socklen_t size = sizeof value;
    if (::getsockopt(fd, SOL_SOCKET, option, &value, &size) != 0) return -1;
    return value;
}

}  // namespace

Result<PeerCredentials, Errno> peerCredentials(int socketFd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return fail(Errno{errno});
    // The call can succeed with a pid of 0, for a socket that is not connected or a peer outside
    // this process's pid namespace, and such a peer cannot be looked up.
    if (size != sizeof credentials || credentials.pid <= 0) return fail(Errno{ENOTCONN});
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

Result<UniqueFd, Errno> connectUnixSocket(const std::string& path, Deadline deadline) {
    auto address = socketAddress(path);
    if (!address) return fail(address.error());
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return fail(Errno{errno});
    // A blocking connect waits for room in the listener's queue for at most the send timeout.
    const timeval timeout = timeoutUntil(deadline);
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0) return fail(Errno{errno});
    for (;;) {
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.value()), sizeof(sockaddr_un)) == 0)
            return fd;
        // An interrupted connect on a Unix socket has not made a connection, so the same call can
        // be repeated.
        if (errno != EINTR) return fail(Errno{errno});
    }
}

Result<UniqueFd, Errno> listenOnUnixSocket(const std::string& path, mode_t mode) {
    auto address = socketAddress(path);
    if (!address) return fail(address.error());
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return fail(Errno{errno});
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address.value()), sizeof(sockaddr_un)) != 0)
        return fail(Errno{errno});
    // The mode is set before listen, so no client can connect while the socket file still has the
    // permissions that bind gave it under the umask.
    if (::chmod(path.c_str(), mode) != 0 || ::listen(fd.get(), SOMAXCONN) != 0) return fail(Errno{errno});
    return fd;
}

bool isListeningUnixStreamSocket(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    // SO_ACCEPTCONN is 1 only after listen, so a socket that is merely bound, or already
    // connected, is turned away.
    return socketOption(fd, SO_DOMAIN) == AF_UNIX && socketOption(fd, SO_TYPE) == SOCK_STREAM &&
           socketOption(fd, SO_ACCEPTCONN) == 1;
}

}  // namespace corvanta
