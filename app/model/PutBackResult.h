#pragma once

#include <vector>

#include "kit/removal/BulkRestoreSummary.h"

namespace corvanta {

// What one put back did: the item's name in the Trash and its outcome, in row order.
struct PutBackResult {
    std::vector<NamedRestoreOutcome> outcomes{};

    friend bool operator==(const PutBackResult&, const PutBackResult&) = default;
};

}  // namespace corvanta
