#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/trash-changes/DeletePlanner.h"

namespace corvanta {

// Counts of what is known to stand in the way, passed through to the confirmation unchanged.
struct BlockerSummary {
    int locked = 0;
    int system = 0;
    int busy = 0;

    friend bool operator==(const BlockerSummary&, const BlockerSummary&) = default;
};

// Where the delete was started; passed through to the confirmation unchanged.
enum class ConfirmationScope { trashManagerSelection };

// What the confirmation of a delete needs to show and ask.
struct ConfirmationRequest {
    DeleteMode mode = DeleteMode::deleteSelection;
    int admittedCount = 0;
    std::int64_t totalAdmittedBytes = 0;
    int unmeasuredCount = 0;
    BlockerSummary blockers;
    ConfirmationScope scope = ConfirmationScope::trashManagerSelection;
    bool requiresTypedPhrase = false;
    std::optional<std::string> phrase;  // present exactly when a phrase is required

    friend bool operator==(const ConfirmationRequest&, const ConfirmationRequest&) = default;
};

struct ConfirmationPolicy {
    static constexpr int maximumItemsWithoutPhrase = 100;
    static constexpr std::int64_t maximumBytesWithoutPhrase = 1'000'000'000;
    static constexpr const char* typedPhrase = "Delete Permanently";

    // A selection of more than 100 items or more than 1,000,000,000 bytes must be confirmed by typing
    // "Delete Permanently".
    static ConfirmationRequest request(const DeletePlan& plan, const BlockerSummary& blockers, ConfirmationScope scope);
};

}  // namespace corvanta
