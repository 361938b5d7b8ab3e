#pragma once

#include <optional>
#include <string>

#include "platform/xpc/XpcRequest.h"
#include "shared/CVHelperProtocol.h"

namespace corvanta {

// Delivers one request to the service: the reply body (the data blob, or the version text), or
// nothing when the selector names no operation, which closes the connection without a reply.
std::optional<std::string> deliverHelperRequest(CVHelperProtocol& service, const XpcRequest& request);

}  // namespace corvanta
