/*
 * Sends requests to the privileged helper over its socket and turns every outcome into a value or
 * a typed error. Each call first checks the trust requirement, then sends with a time limit, then
 * sorts transport failures by whether the helper may already have acted. List operations decode a
 * JSON reply, while the version is the reply text itself. The free functions at the end share one
 * connection object.
 */
#include "app/shell/PrivilegedHelperClient.h"

#include "platform/foundation/Json.h"
#include "platform/xpc/Frame.h"
#include "platform/xpc/XpcCall.h"
#include "shared/CodeSigningRequirements.h"

namespace corvanta {
namespace {

using Kind = TransportError::Kind;

// The helper could not be used at all: no listener, or not the helper we trust.
bool connectionInvalid(const TransportError& error) {
    return error.kind == Kind::connectFailed || error.kind == Kind::peerUntrusted;
}

std::optional<PrivilegedRemovalError> untrustworthyRequirement() {
    // Checked before anything is sent, so a requirement that does not compile ends the call
    // without touching the socket.
    if (cvRequirementCompiles(cvHelperCodeSigningRequirement)) return std::nullopt;
    return PrivilegedRemovalError::helperUnreachable("The helper trust requirement is invalid.");
}

Result<std::string, TransportError> send(const std::string& socketPath, XpcRequest request,
                                         std::chrono::milliseconds wait) {
    // The wait becomes one fixed deadline here, on the steady clock, so a change of the system
    // time neither shortens nor stretches it.
    return callXpcService(socketPath, request, std::chrono::steady_clock::now() + wait);
}

const HelperConnection& installedHelper() {
    static const HelperConnection connection;
    return connection;
}

}  // namespace

HelperMoveResults HelperConnection::call(CVHelperProtocol::Operation operation, const std::vector<std::string>& items,
                                         bool force) const {
    if (auto refusal = untrustworthyRequirement()) return fail(HelperCallError(*refusal));
    const auto reply =
        send(socketPath, {std::string(CVHelperProtocol::selector(operation)), items, force}, operationWait);
    if (!reply) {
        const TransportError& error = reply.error();
        // The helper may have moved some, all or none of the items by now, so callers must not
        // take a timeout to mean that nothing happened.
        if (error.kind == Kind::timedOut)
            return fail(HelperCallError(PrivilegedRemovalError::helperIndeterminate("The privileged helper timed out.")));
        if (connectionInvalid(error))
            return fail(HelperCallError(PrivilegedRemovalError::helperUnreachable(error.description())));
        // Any other failure can come after the request went out, so it leaves the outcome as open
        // as a timeout does.
        return fail(HelperCallError(PrivilegedRemovalError::helperIndeterminate(error.description())));
    }
    // The helper did answer here, so an unreadable or oversized reply gets a decoding error of its
    // own instead of a transport one.
    auto results = decodeJson<std::vector<CVMoveResult>>(reply.value(), maxFrameBytes);
    if (!results) return fail(HelperCallError(HelperReplyDecodingError{results.error()}));
    return std::move(results.value());
}

Result<std::string, PrivilegedRemovalError> HelperConnection::helperVersion() const {
    if (auto refusal = untrustworthyRequirement()) return fail(*refusal);
    auto reply = send(socketPath, {std::string(CVHelperProtocol::selector(CVHelperProtocol::Operation::helperVersion)), {}, false},
                      versionWait);
    if (reply) return std::move(reply.value());
    if (reply.error().kind == Kind::timedOut)
        return fail(PrivilegedRemovalError::helperIndeterminate("The privileged helper timed out."));
    // Unlike in call, everything but a timeout counts as unreachable: asking for the version moves
    // no items, so there is no half-done work to report.
    return fail(PrivilegedRemovalError::helperUnreachable(reply.error().description()));
}

namespace HelperXPCClient {

// The three list operations are variables holding a function, and they leave force at its default;
// only deleteTrashItems passes it on.
ListOperation moveAppBundlesToTrash = [](const std::vector<std::string>& paths) {
    return installedHelper().call(CVHelperProtocol::Operation::moveAppBundlesToTrash, paths);
};

ListOperation moveReceiptsToTrash = [](const std::vector<std::string>& identifiers) {
    return installedHelper().call(CVHelperProtocol::Operation::moveReceiptsToTrash, identifiers);
};

ListOperation reclaimTrashItems = [](const std::vector<std::string>& names) {
    return installedHelper().call(CVHelperProtocol::Operation::reclaimTrashItems, names);
};

HelperMoveResults deleteTrashItems(const std::vector<std::string>& names, bool force) {
    return installedHelper().call(CVHelperProtocol::Operation::deleteTrashItems, names, force);
}

Result<std::string, PrivilegedRemovalError> helperVersion() { return installedHelper().helperVersion(); }

}  // namespace HelperXPCClient
}  // namespace corvanta
