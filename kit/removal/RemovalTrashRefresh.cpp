/*
 * Judges by the recorded operations alone, without looking at the disk; an empty list gives false.
 */
#include "kit/removal/RemovalTrashRefresh.h"

#include <algorithm>

namespace corvanta::RemovalTrashRefresh {

bool movedItemsToTrash(const std::vector<TrashOperation>& operations) {
    return std::any_of(operations.begin(), operations.end(), [](const TrashOperation& operation) {
        return operation.succeeded && operation.trashedURL.has_value();
    });
}

}  // namespace corvanta::RemovalTrashRefresh
