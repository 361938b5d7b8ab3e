/*
 * Makes one request over a new Unix socket connection and returns the body of the reply.
 * Connecting, sending and reading share one deadline, and the peer is checked before the first
 * byte is written, so a peer that fails the check does not see the request.
 */
#include "platform/xpc/XpcCall.h"

#include <cerrno>

#include "platform/xpc/PeerTrust.h"
#include "platform/xpc/UnixSocket.h"

namespace corvanta {

Result<std::string, TransportError> callXpcService(const std::string& socketPath, const XpcRequest& request,
                                                   Deadline deadline) {
    using Kind = TransportError::Kind;
    auto connection = connectUnixSocket(socketPath, deadline);
    if (!connection) {
        const int code = connection.error().code;
        // A blocking connect that ran into its send timeout reports EAGAIN.
        if (code == EAGAIN || code == EINPROGRESS) return fail(TransportError{Kind::timedOut, 0});
        return fail(TransportError{Kind::connectFailed, code});
    }
    // Only borrowed: the connection result owns the descriptor and must outlive the calls below.
    const int fd = connection.value().get();
    const auto peer = peerCredentials(fd);
    if (!peer || !peerIsRootBehindRootFolder(peer.value(), socketPath))
        return fail(TransportError{Kind::peerUntrusted, 0});
    auto sent = writeFrame(fd, encodeXpcRequest(request), deadline);
    if (!sent) return fail(sent.error());
    return readFrame(fd, deadline);
}

}  // namespace corvanta
