#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/trash-changes/DeletePlanner.h"
#include "kit/trash-changes/ItemOutcome.h"

namespace corvanta {

// How many blocked outcomes there were of each kind.
struct BlockerBreakdown {
    int locked = 0;
    int runningApp = 0;
    int system = 0;
    int busy = 0;
    int permission = 0;

    friend bool operator==(const BlockerBreakdown&, const BlockerBreakdown&) = default;
};

// The result of one delete run: one outcome per row, in row order.
struct DeleteReport {
    DeleteMode mode = DeleteMode::deleteSelection;
    bool dryRun = false;
    std::vector<ItemOutcome> outcomes;
    bool finished = false;  // the run went through every row

    // Deleted, would be deleted, or already gone.
    int clearedCount() const;
    // What the deleted and would-be-deleted items freed.
    std::int64_t bytesReclaimed() const;
    int blockedCount() const;
    int unsafeCount() const;
    int failedCount() const;
    // The items that a retry with force may delete, in order.
    std::vector<std::string> userLockedPaths() const;
    bool fullySucceeded() const;
    BlockerBreakdown blockerBreakdown() const;

    friend bool operator==(const DeleteReport&, const DeleteReport&) = default;
};

}  // namespace corvanta
