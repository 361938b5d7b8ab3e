/*
 * Turns a transport failure into one sentence for the user, with the system's error text added for
 * failed connects and failed reads or writes.
 */
#include "platform/xpc/TransportError.h"

#include <cstring>

namespace corvanta {

std::string TransportError::description() const {
    // Code 0 means that no errno applies; strerror would still supply a text for it.
    const std::string systemText = code != 0 ? std::string(": ") + std::strerror(code) : std::string();
    switch (kind) {
    case Kind::connectFailed: return "Could not connect to the privileged helper" + systemText + ".";
    case Kind::peerUntrusted: return "The privileged helper did not pass its identity check.";
    case Kind::closedWithoutReply: return "The connection to the privileged helper was interrupted.";
    case Kind::timedOut: return "The connection to the privileged helper timed out.";
    case Kind::frameTooLarge: return "The privileged helper sent a message that is too large.";
    case Kind::ioFailed: return "The connection to the privileged helper failed" + systemText + ".";
    }
    // Reached only by a value outside the enumeration.
    return "The connection to the privileged helper failed.";
}

}  // namespace corvanta
