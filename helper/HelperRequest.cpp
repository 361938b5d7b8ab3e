/*
 * Maps a request's selector to one operation of the service and hands back the body passed to the
 * reply callback.
 */
#include "helper/HelperRequest.h"

namespace corvanta {

std::optional<std::string> deliverHelperRequest(CVHelperProtocol& service, const XpcRequest& request) {
    const auto operation = CVHelperProtocol::operation(request.selector);
    if (!operation) return std::nullopt;
    std::optional<std::string> answer;
    // The callback writes to a local of this call, so the service must reply before its method
    // returns; a later reply would write to a variable that no longer exists.
    const auto reply = [&answer](std::string body) { answer = std::move(body); };
    switch (*operation) {
    case CVHelperProtocol::Operation::moveAppBundlesToTrash: service.moveAppBundlesToTrash(request.items, reply); break;
    case CVHelperProtocol::Operation::moveReceiptsToTrash: service.moveReceiptsToTrash(request.items, reply); break;
    case CVHelperProtocol::Operation::reclaimTrashItems: service.reclaimTrashItems(request.items, reply); break;
    case CVHelperProtocol::Operation::deleteTrashItems:
        service.deleteTrashItems(request.items, request.force, reply);
        break;
    case CVHelperProtocol::Operation::helperVersion: service.helperVersion(reply); break;
    }
    return answer;
}

}  // namespace corvanta
