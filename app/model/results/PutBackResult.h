#pragma once

#include <string>
#include <vector>

#include "kit/trash-changes/BulkRestoreSummary.h"

namespace corvanta {

// What one put back did: the item's name in the Trash and its outcome, in row order.
struct PutBackResult {
    std::vector<NamedRestoreOutcome> outcomes{};

    // Items now at their old place, including those whose Trash copy could not be removed.
    int restored() const;
    // One sentence for each item that did not come back, in order.
    std::vector<std::string> failureLines() const;

    friend bool operator==(const PutBackResult&, const PutBackResult&) = default;
};

}  // namespace corvanta
