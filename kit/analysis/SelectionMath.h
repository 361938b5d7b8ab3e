#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvanta::SelectionMath {

// The rows from anchor to target (either order) in list order; just the target without a usable
// anchor; nothing when the target is not listed. `arranged` is any list of ids with size() and [],
// so that a long list is read where it is held rather than copied.
template <typename IDs>
std::vector<std::string> rangePaths(const IDs& arranged, const std::optional<std::string>& anchor,
                                    const std::string& target) {
    const auto positionOf = [&](const std::string& id) {
        std::size_t position = 0;
        while (position < arranged.size() && arranged[position] != id) ++position;
        return position;
    };
    const std::size_t targetAt = positionOf(target);
    if (targetAt == arranged.size()) return {};
    if (!anchor) return {target};
    const std::size_t anchorAt = positionOf(*anchor);
    if (anchorAt == arranged.size()) return {target};
    std::vector<std::string> range;
    for (std::size_t position = std::min(anchorAt, targetAt); position <= std::max(anchorAt, targetAt); ++position)
        range.emplace_back(arranged[position]);
    return range;
}
// The selected rows that are still shown.
std::set<std::string> pruned(const std::set<std::string>& selection, const std::vector<std::string>& present);

}  // namespace corvanta::SelectionMath
