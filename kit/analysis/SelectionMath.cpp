/*
 * Walks the rows present and keeps those selected; collecting into a set makes repeated rows
 * harmless and drops their order.
 */
#include "kit/analysis/SelectionMath.h"

namespace corvanta::SelectionMath {

std::set<std::string> pruned(const std::set<std::string>& selection, const std::vector<std::string>& present) {
    std::set<std::string> kept;
    for (const auto& row : present)
        if (selection.count(row) != 0) kept.insert(row);
    return kept;
}

}  // namespace corvanta::SelectionMath
