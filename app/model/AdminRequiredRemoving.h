#pragma once

#include <vector>

#include "kit/analysis/TrashOperation.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// Moves items to the Trash with rights the user lacks. Never fails as a whole: one operation
// per URL in input order, each failure with its sentence and reason. A mover may add, after
// those, operations for further files it moved on its own, so that they can be put back too.
// Blocks while it works.
class AdminRequiredRemoving {
public:
    virtual ~AdminRequiredRemoving() = default;
    virtual std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls) const = 0;
};

}  // namespace corvanta
