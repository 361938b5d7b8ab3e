#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/trash-changes/ItemOutcome.h"

namespace corvanta {

enum class DeleteMode { normalEmpty, forceEmpty, deleteSelection };

// One item offered for a permanent delete.
struct DeleteCandidate {
    std::string path;                        // as listed
    std::optional<std::string> resolvedPath; // the path that containment is judged on
    bool isDirectory = false;
    bool isSymlink = false;
    std::optional<std::int64_t> sizeBytes;
    bool isDataless = false;  // a cloud placeholder: its size is not on disk
    bool hasUserImmutableFlag = false;
    bool hasSystemBlockingFlag = false;

    friend bool operator==(const DeleteCandidate&, const DeleteCandidate&) = default;
};

// The verdict on one candidate; `skip` is present exactly when the item is not admitted.
struct PlannedItem {
    DeleteCandidate candidate;
    bool admitted = false;
    std::optional<SkipReason> skip;
    bool needsForce = false;
    bool systemBlocked = false;

    friend bool operator==(const PlannedItem&, const PlannedItem&) = default;
};

// One verdict per candidate, in candidate order.
struct DeletePlan {
    DeleteMode mode = DeleteMode::deleteSelection;
    std::vector<PlannedItem> items;

    std::vector<PlannedItem> admitted() const;
    // Sizes above zero of the admitted items that are measured and on disk.
    std::int64_t totalAdmittedBytes() const;
    // Admitted items without a size, or whose content is not on disk.
    int unmeasuredCount() const;

    friend bool operator==(const DeletePlan&, const DeletePlan&) = default;
};

struct DeletePlanner {
    // Admits each candidate whose resolved path lies strictly inside one of `trashRoots`, once per
    // resolved path; everything else is skipped with its reason.
    static DeletePlan plan(const std::vector<DeleteCandidate>& candidates, const std::vector<std::string>& trashRoots,
                           DeleteMode mode);
};

}  // namespace corvanta
