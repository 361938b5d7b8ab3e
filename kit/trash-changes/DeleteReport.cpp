/*
 * Answers questions about a finished or interrupted delete run by going through its outcomes.
 * Nothing is cached, so the answers follow any change to the list.
 */
#include "kit/trash-changes/DeleteReport.h"

#include <algorithm>
#include <limits>

namespace corvanta {
namespace {

using Kind = ItemOutcome::Kind;

int countOf(const std::vector<ItemOutcome>& outcomes, Kind kind) {
    return static_cast<int>(
        std::count_if(outcomes.begin(), outcomes.end(), [kind](const ItemOutcome& o) { return o.kind == kind; }));
}

}  // namespace

int DeleteReport::clearedCount() const {
    // An item that was already gone counts as cleared, yet adds nothing to the bytes reclaimed.
    return countOf(outcomes, Kind::deleted) + countOf(outcomes, Kind::wouldDelete) + countOf(outcomes, Kind::alreadyGone);
}

std::int64_t DeleteReport::bytesReclaimed() const {
    std::int64_t total = 0;
    for (const auto& outcome : outcomes) {
        if (outcome.kind != Kind::deleted && outcome.kind != Kind::wouldDelete) continue;
        // Stops at the 64-bit maximum when the sum would overflow, as DeletePlan does for its
        // total.
        if (__builtin_add_overflow(total, outcome.bytes, &total)) return std::numeric_limits<std::int64_t>::max();
    }
    return total;
}

int DeleteReport::blockedCount() const { return countOf(outcomes, Kind::blocked); }
int DeleteReport::unsafeCount() const { return countOf(outcomes, Kind::skippedUnsafe); }
int DeleteReport::failedCount() const { return countOf(outcomes, Kind::failed); }

std::vector<std::string> DeleteReport::userLockedPaths() const {
    std::vector<std::string> paths;
    for (const auto& outcome : outcomes) {
        // Blocks of other kinds are left out because force lifts only the user's own locks.
        if (outcome.kind == Kind::blocked && outcome.blocker.kind == BlockerKind::Kind::userLocked)
            paths.push_back(outcome.path);
    }
    return paths;
}

bool DeleteReport::fullySucceeded() const {
    // Items already gone do not spoil success, and neither does a dry run. A run that stopped
    // early is no success, even if every outcome so far was good.
    return finished && blockedCount() == 0 && failedCount() == 0 && unsafeCount() == 0;
}

BlockerBreakdown DeleteReport::blockerBreakdown() const {
    BlockerBreakdown breakdown;
    for (const auto& outcome : outcomes) {
        if (outcome.kind != Kind::blocked) continue;
        // Each blocked outcome raises one counter, so the five counters add up to blockedCount.
        switch (outcome.blocker.kind) {
            case BlockerKind::Kind::userLocked: ++breakdown.locked; break;
            case BlockerKind::Kind::runningApp: ++breakdown.runningApp; break;
            case BlockerKind::Kind::systemImmutable: ++breakdown.system; break;
            case BlockerKind::Kind::busy: ++breakdown.busy; break;
            case BlockerKind::Kind::permission: ++breakdown.permission; break;
        }
    }
    return breakdown;
}

}  // namespace corvanta
