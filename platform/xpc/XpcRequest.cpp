#include "platform/xpc/XpcRequest.h"

#include "platform/foundation/Json.h"
#include "platform/xpc/Frame.h"

namespace corvanta {

std::string encodeXpcRequest(const XpcRequest& request) {
    return Json{{"selector", request.selector}, {"items", request.items}, {"force", request.force}}.dump();
}

std::optional<XpcRequest> decodeXpcRequest(std::string_view body) {
    auto parsed = parseJson(body, maxFrameBytes);
    if (!parsed) return std::nullopt;
    const Json& object = parsed.value();
    if (!object.is_object() || object.size() != 3) return std::nullopt;
    const auto selector = object.find("selector");
    const auto items = object.find("items");
    const auto force = object.find("force");
    if (selector == object.end() || !selector->is_string()) return std::nullopt;
    if (items == object.end() || !items->is_array()) return std::nullopt;
    if (force == object.end() || !force->is_boolean()) return std::nullopt;
    XpcRequest request{selector->get<std::string>(), {}, force->get<bool>()};
    request.items.reserve(items->size());
    for (const Json& item : *items) {
        if (!item.is_string()) return std::nullopt;
        request.items.push_back(item.get<std::string>());
    }
    return request;
}

}  // namespace corvanta
