#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// The one message a client sends on a connection: the operation's selector text, its items
// (paths or names) and the force flag of a delete.
struct XpcRequest {
    std::string selector;
    std::vector<std::string> items;
    bool force = false;

    friend bool operator==(const XpcRequest&, const XpcRequest&) = default;
};

// {"selector": "...", "items": [...], "force": bool}
std::string encodeXpcRequest(const XpcRequest& request);

// Strict: exactly the three members with their JSON types (items all strings), nothing else, and
// at most `maxItems` items; reading stops at the first fault. Anything malformed gives nothing;
// the caller then closes without a reply.
std::optional<XpcRequest> decodeXpcRequest(std::string_view body, std::size_t maxItems);

}  // namespace corvanta
