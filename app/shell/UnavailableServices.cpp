/*
 * Answers a move by returning one operation per URL, in the order given, each with a fresh id and
 * the refusal text, without touching a file.
 */
#include "app/shell/UnavailableServices.h"

#include "platform/foundation/Uuid.h"

namespace corvanta {

std::vector<TrashOperation> UnavailableAdminMover::moveToTrash(const std::vector<FileURL>& urls) {
    std::vector<TrashOperation> operations;
    for (const auto& url : urls) {
        TrashOperation operation;
        operation.id = makeUuidString();
        operation.originalURL = url;
        operation.errorDescription = refusal;
        operations.push_back(std::move(operation));
    }
    return operations;
}

}  // namespace corvanta
