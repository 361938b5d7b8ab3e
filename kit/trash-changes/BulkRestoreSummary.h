#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kit/trash-changes/RestoreOutcome.h"

namespace corvanta {

// One put-back result: the item's name in the Trash and its outcome.
using NamedRestoreOutcome = std::pair<std::string, RestoreOutcome>;

// The sentences that report a put back.
struct BulkRestoreSummary {
    // One sentence for the whole put back.
    static std::string message(const std::vector<NamedRestoreOutcome>& outcomes);
    // The sentence for one item.
    static std::string single(const RestoreOutcome& outcome, const std::string& name);
    // True when the item is at its destination (restored, or restored with a copy left in the Trash).
    static bool isRestored(const RestoreOutcome& outcome);
    // True when an application came back, so the list of applications needs reloading.
    static bool restoredAnApplication(const std::vector<NamedRestoreOutcome>& outcomes);
};

}  // namespace corvanta
