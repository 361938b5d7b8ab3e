#pragma once

#include <vector>

#include "kit/records/TrashOperation.h"

namespace corvanta {

// Whether a removal changed what the Trash holds.
namespace RemovalTrashRefresh {

// True when at least one operation succeeded with a known place in the Trash.
bool movedItemsToTrash(const std::vector<TrashOperation>& operations);

}  // namespace RemovalTrashRefresh
}  // namespace corvanta
