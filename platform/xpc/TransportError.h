#pragma once

#include <string>

namespace corvanta {

// Why a connection of the helper transport failed; `code` is an errno value where one applies.
struct TransportError {
    enum class Kind {
        connectFailed,       // no listener at the socket path, or it refused us
        peerUntrusted,       // the other side failed its identity check
        closedWithoutReply,  // the peer closed before a whole frame arrived
        timedOut,            // the deadline passed while waiting
        frameTooLarge,       // a frame announced more than the cap
        ioFailed,            // a read or write failed
    };
    Kind kind = Kind::ioFailed;
    int code = 0;

    // A sentence for the user, with the system's text where an errno is known.
    std::string description() const;

    friend bool operator==(const TransportError&, const TransportError&) = default;
};

}  // namespace corvanta
