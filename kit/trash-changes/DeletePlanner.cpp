/*
 * Judges delete candidates by their resolved paths and sums up the ones let through. The planner
 * touches no files; it gives each candidate one verdict, and the totals are worked out from those
 * verdicts on each call.
 */
#include "kit/trash-changes/DeletePlanner.h"

#include <algorithm>
#include <limits>
#include <set>

#include "kit/trash/TrashSafety.h"

namespace corvanta {
namespace {

// The two flags after the reason stay false, as force and system blocks are recorded only for
// admitted items.
PlannedItem skipped(const DeleteCandidate& candidate, SkipReason reason) {
    return PlannedItem{candidate, false, reason, false, false};
}

}  // namespace

std::vector<PlannedItem> DeletePlan::admitted() const {
    std::vector<PlannedItem> result;
    std::copy_if(items.begin(), items.end(), std::back_inserter(result), [](const PlannedItem& i) { return i.admitted; });
    return result;
}

std::int64_t DeletePlan::totalAdmittedBytes() const {
    std::int64_t total = 0;
    for (const auto& item : items) {
        const auto& size = item.candidate.sizeBytes;
        // Sizes of placeholders are left out because their content is not on disk; unmeasuredCount
        // counts them instead.
        if (!item.admitted || !size || item.candidate.isDataless || *size <= 0) continue;
        // A sum too large for 64 bits is reported as the maximum, so it cannot wrap to a small or
        // negative total.
        if (__builtin_add_overflow(total, *size, &total)) return std::numeric_limits<std::int64_t>::max();
    }
    return total;
}

int DeletePlan::unmeasuredCount() const {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const PlannedItem& i) {
        return i.admitted && (!i.candidate.sizeBytes || i.candidate.isDataless);
    }));
}

DeletePlan DeletePlanner::plan(const std::vector<DeleteCandidate>& candidates, const std::vector<std::string>& trashRoots,
                               DeleteMode mode) {
    DeletePlan plan{mode, {}};
    std::set<std::string> seen;
    for (const auto& candidate : candidates) {
        const auto& resolved = candidate.resolvedPath;
        if (!resolved) {
            // The order of these tests picks the reason. A path enters the seen set only after
            // passing the location tests, so two equal paths outside the Trash both get
            // outsideTrash, while the second of two equal paths inside gets duplicateInPlan.
            plan.items.push_back(skipped(candidate, SkipReason::unresolvable));
        } else if (std::find(trashRoots.begin(), trashRoots.end(), *resolved) != trashRoots.end()) {
            plan.items.push_back(skipped(candidate, SkipReason::rootItself));
        } else if (!TrashSafety::isInsideAnyTrash(*resolved, trashRoots)) {
            plan.items.push_back(skipped(candidate, SkipReason::outsideTrash));
        } else if (!seen.insert(*resolved).second) {
            plan.items.push_back(skipped(candidate, SkipReason::duplicateInPlan));
        } else {
            plan.items.push_back(
                PlannedItem{candidate, true, std::nullopt, candidate.hasUserImmutableFlag, candidate.hasSystemBlockingFlag});
        }
    }
    return plan;
}

}  // namespace corvanta
