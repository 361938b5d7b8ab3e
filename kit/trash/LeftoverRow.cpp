/*
 * Figures worked out from a scan's rows afresh at each call, with nothing cached.
 */
#include "kit/trash/LeftoverRow.h"

#include <algorithm>
#include <limits>

namespace corvanta {

std::size_t LeftoversResult::rootOwnedCount() const {
    return static_cast<std::size_t>(std::ranges::count_if(rows, [](const LeftoverRow& row) { return row.isRootOwned; }));
}

std::int64_t LeftoversResult::totalBytes() const {
    std::int64_t total = 0;
    for (const auto& row : rows) {
        if (!row.sizeBytes || *row.sizeBytes <= 0) continue;
        // Stops at the largest value instead of wrapping; as only positive sizes are added, no
        // later row could lower it.
        if (__builtin_add_overflow(total, *row.sizeBytes, &total)) return std::numeric_limits<std::int64_t>::max();
    }
    return total;
}

}  // namespace corvanta
