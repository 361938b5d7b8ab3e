#pragma once

#include <string>

#include "platform/foundation/Result.h"
#include "platform/xpc/Frame.h"
#include "platform/xpc/TransportError.h"
#include "platform/xpc/XpcRequest.h"

namespace corvanta {

// Opens a connection to the privileged service at `socketPath`, checks that the peer is root
// behind a root-controlled folder (else peerUntrusted, before anything is sent), sends the
// request and waits until the deadline for the one reply. The connection is closed on return.
Result<std::string, TransportError> callXpcService(const std::string& socketPath, const XpcRequest& request,
                                                   Deadline deadline);

}  // namespace corvanta
