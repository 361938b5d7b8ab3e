/*
 * Splits put back outcomes by one shared test, `isRestored`, so an outcome either adds to the
 * count or yields a failure line, not both.
 */
#include "app/model/results/PutBackResult.h"

#include <algorithm>

namespace corvanta {

int PutBackResult::restored() const {
    return static_cast<int>(std::count_if(outcomes.begin(), outcomes.end(), [](const NamedRestoreOutcome& pair) {
        return BulkRestoreSummary::isRestored(pair.second);
    }));
}

std::vector<std::string> PutBackResult::failureLines() const {
    std::vector<std::string> lines;
    for (const auto& [name, outcome] : outcomes) {
        if (!BulkRestoreSummary::isRestored(outcome)) lines.push_back(BulkRestoreSummary::single(outcome, name));
    }
    return lines;
}

}  // namespace corvanta
