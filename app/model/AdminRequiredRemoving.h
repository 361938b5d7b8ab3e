#pragma once

#include <vector>

#include "kit/records/TrashOperation.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// Moves items to the Trash with rights the user lacks (an administrator prompt or the privileged
// helper). Blocks its caller, on the main thread, until done.
class AdminRequiredRemoving {
public:
    virtual ~AdminRequiredRemoving() = default;

    // One operation per URL, in input order, with that URL as its original URL. A mover may add,
    // after those, operations for further files it moved on its own, so that they can be put back.
    virtual std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls) = 0;
};

}  // namespace corvanta
