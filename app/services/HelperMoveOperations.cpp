/*
 * Builds the uniform records that the helper movers return: one for an item that reached the
 * Trash, one for an item that did not, and a sentence with a reason for a call that failed as a
 * whole. Each record gets a fresh id, so replacing an item's record also changes its id.
 */
#include "app/services/HelperMoveOperations.h"

#include "platform/foundation/Uuid.h"

namespace corvanta::HelperMoveOperations {

TrashOperation moved(const FileURL& original, const std::string& trashedPath) {
    return TrashOperation{.id = makeUuidString(),
                          .originalURL = original,
                          .trashedURL = FileURL::fromPath(trashedPath),
                          .succeeded = true,
                          .errorDescription = std::nullopt,
                          .failureReason = std::nullopt};
}

TrashOperation failed(const FileURL& original, std::string sentence, RemovalFailureReason reason) {
    return TrashOperation{.id = makeUuidString(),
                          .originalURL = original,
                          .trashedURL = std::nullopt,
                          .succeeded = false,
                          .errorDescription = std::move(sentence),
                          .failureReason = reason};
}

CallFailure callFailure(const HelperCallError& error, const char* cancelledSentence, const char* otherSentence) {
    const auto* removalError = std::get_if<PrivilegedRemovalError>(&error);
    // The other alternative is a reply that could not be decoded; its decoder text is dropped in
    // favour of the mover's sentence.
    if (removalError == nullptr) return {otherSentence, RemovalFailureReason::needsAdministrator};
    switch (removalError->kind) {
        case PrivilegedRemovalError::Kind::helperUnreachable:
            return {removalError->message, RemovalFailureReason::helperUnreachable};
        case PrivilegedRemovalError::Kind::executionFailed:
        // An indeterminate call may have been carried out, so its own message is kept, though the
        // reason is the same as for a failed execution.
        case PrivilegedRemovalError::Kind::helperIndeterminate:
            return {removalError->message, RemovalFailureReason::needsAdministrator};
        case PrivilegedRemovalError::Kind::userCancelled:
            return {cancelledSentence, RemovalFailureReason::needsAdministrator};
    }
    // Reached when `kind` matches none of the cases above.
    return {otherSentence, RemovalFailureReason::needsAdministrator};
}

}  // namespace corvanta::HelperMoveOperations
