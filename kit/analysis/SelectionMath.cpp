#include "kit/analysis/SelectionMath.h"

#include <algorithm>

namespace corvanta::SelectionMath {

std::vector<std::string> rangePaths(const std::vector<std::string>& arranged, const std::optional<std::string>& anchor,
                                    const std::string& target) {
    const auto targetAt = std::find(arranged.begin(), arranged.end(), target);
    if (targetAt == arranged.end()) return {};
    if (!anchor) return {target};
    const auto anchorAt = std::find(arranged.begin(), arranged.end(), *anchor);
    if (anchorAt == arranged.end()) return {target};
    return {std::min(anchorAt, targetAt), std::max(anchorAt, targetAt) + 1};
}

std::set<std::string> pruned(const std::set<std::string>& selection, const std::vector<std::string>& present) {
    std::set<std::string> kept;
    for (const auto& row : present)
        if (selection.count(row) != 0) kept.insert(row);
    return kept;
}

}  // namespace corvanta::SelectionMath
