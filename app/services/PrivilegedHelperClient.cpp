/*
 * Carries the application's requests to the privileged helper over its socket and sorts what can
 * go wrong. A call first checks the trust requirement, then sets aside items that JSON cannot
 * carry, sends the rest with a deadline, and decodes the reply into results. Transport errors are
 * split by whether the helper may already have acted. The functions at the end all go through one
 * shared connection description with the default socket and waits.
 */
#include "app/services/PrivilegedHelperClient.h"

#include "platform/foundation/Json.h"
#include "platform/security/ByteView.h"
#include "platform/xpc/Frame.h"
#include "platform/xpc/XpcCall.h"
#include "shared/CVReceiptGuard.h"
#include "shared/CodeSigningRequirements.h"

namespace corvanta {
namespace {

using Kind = TransportError::Kind;

// The helper could not be used at all: no listener, or not the helper we trust.
bool connectionInvalid(const TransportError& error) {
    return error.kind == Kind::connectFailed || error.kind == Kind::peerUntrusted;
}

// Nothing means the requirement compiles. Both public calls ask this before they send, so with an
// invalid requirement no request goes out.
std::optional<PrivilegedRemovalError> untrustworthyRequirement() {
    if (cvRequirementCompiles(cvHelperCodeSigningRequirement)) return std::nullopt;
    return PrivilegedRemovalError::helperUnreachable("The helper trust requirement is invalid.");
}

Result<std::string, TransportError> send(const std::string& socketPath, XpcRequest request,
                                         std::chrono::milliseconds wait) {
    // The wait becomes one fixed point on the steady clock, so a change of the system time does
    // not stretch or shorten it.
    return callXpcService(socketPath, request, std::chrono::steady_clock::now() + wait);
}

// Requests are JSON, which carries UTF-8 text only.
constexpr char notUtf8Sentence[] = "The name is not valid UTF-8, so it cannot be sent to the privileged helper.";

// The items a request may carry, and a failure for each result the others would have had (a
// receipt identifier has one per lexical path, as the helper answers).
struct SplitItems {
    std::vector<std::string> sendable;
    std::vector<CVMoveResult> unsendable;
};

SplitItems splitBySendability(CVHelperProtocol::Operation operation, const std::vector<std::string>& items) {
    SplitItems split;
    for (const auto& item : items) {
        if (isValidUtf8(item)) {
            split.sendable.push_back(item);
        } else if (operation == CVHelperProtocol::Operation::moveReceiptsToTrash) {
            // One identifier can add several failures here, so the results may outnumber the
            // items.
            for (auto& path : CVReceiptGuard::lexicalPaths(item))
                split.unsendable.push_back(CVMoveResult::failure(std::move(path), notUtf8Sentence));
        } else {
            split.unsendable.push_back(CVMoveResult::failure(item, notUtf8Sentence));
        }
    }
    return split;
}

// Holds only settings, not an open socket, so sharing it between calls keeps no connection alive.
const HelperConnection& installedHelper() {
    static const HelperConnection connection;
    return connection;
}

}  // namespace

HelperMoveResults HelperConnection::call(CVHelperProtocol::Operation operation, const std::vector<std::string>& items,
                                         bool force) const {
    if (auto refusal = untrustworthyRequirement()) return fail(HelperCallError(*refusal));
    SplitItems split = splitBySendability(operation, items);
    // Both tests are needed: an empty input list is still sent to the helper, while a list with
    // only unsendable items is answered here.
    if (split.sendable.empty() && !split.unsendable.empty()) return std::move(split.unsendable);
    const auto reply =
        send(socketPath, {std::string(CVHelperProtocol::selector(operation)), split.sendable, force}, operationWait);
    if (!reply) {
        const TransportError& error = reply.error();
        // After a timeout the helper may still be working or may have finished, so the outcome is
        // unknown and must not be read as "nothing was moved".
        if (error.kind == Kind::timedOut)
            return fail(HelperCallError(PrivilegedRemovalError::helperIndeterminate("The privileged helper timed out.")));
        // These kinds mean that the helper was not used at all; the remaining errors below may
        // have come after it received the request, so they stay indeterminate.
        if (connectionInvalid(error))
            return fail(HelperCallError(PrivilegedRemovalError::helperUnreachable(error.description())));
        return fail(HelperCallError(PrivilegedRemovalError::helperIndeterminate(error.description())));
    }
    auto results = decodeJson<std::vector<CVMoveResult>>(reply.value(), maxFrameBytes);
    // A reply did arrive, so this is a separate error type that keeps the decoder's text.
    if (!results) return fail(HelperCallError(HelperReplyDecodingError{results.error()}));
    std::vector<CVMoveResult> answered = std::move(results.value());
    // With three items of which the second is not UTF-8, two are sent and the failure comes last.
    // Positions therefore do not follow the input, and callers have to match by source path.
    for (auto& failure : split.unsendable) answered.push_back(std::move(failure));
    return answered;
}

Result<std::string, PrivilegedRemovalError> HelperConnection::helperVersion() const {
    if (auto refusal = untrustworthyRequirement()) return fail(*refusal);
    // The empty list and `false` only fill the request's other fields.
    auto reply = send(socketPath, {std::string(CVHelperProtocol::selector(CVHelperProtocol::Operation::helperVersion)), {}, false},
                      versionWait);
    if (reply) return std::move(reply.value());
    if (reply.error().kind == Kind::timedOut)
        return fail(PrivilegedRemovalError::helperIndeterminate("The privileged helper timed out."));
    // Every error but a timeout reads as unreachable here, including those that a list operation
    // would report as indeterminate.
    return fail(PrivilegedRemovalError::helperUnreachable(reply.error().description()));
}

namespace HelperXPCClient {

// Being a replaceable global, this must be set before a mover copies it as its default transport;
// a later change does not reach movers already made.
ListOperation moveAppBundlesToTrash = [](const std::vector<std::string>& paths) {
    return installedHelper().call(CVHelperProtocol::Operation::moveAppBundlesToTrash, paths);
};

ListOperation moveReceiptsToTrash = [](const std::vector<std::string>& identifiers) {
    return installedHelper().call(CVHelperProtocol::Operation::moveReceiptsToTrash, identifiers);
};

ListOperation reclaimTrashItems = [](const std::vector<std::string>& names) {
    return installedHelper().call(CVHelperProtocol::Operation::reclaimTrashItems, names);
};

// The one operation that passes `force` on; the others leave it false.
HelperMoveResults deleteTrashItems(const std::vector<std::string>& names, bool force) {
    return installedHelper().call(CVHelperProtocol::Operation::deleteTrashItems, names, force);
}

Result<std::string, PrivilegedRemovalError> helperVersion() { return installedHelper().helperVersion(); }

}  // namespace HelperXPCClient
}  // namespace corvanta
