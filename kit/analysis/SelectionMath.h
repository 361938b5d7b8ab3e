#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvanta::SelectionMath {

// The rows from anchor to target (either order) in list order; just the target without a usable
// anchor; nothing when the target is not listed.
std::vector<std::string> rangePaths(const std::vector<std::string>& arranged, const std::optional<std::string>& anchor,
                                    const std::string& target);
// The selected rows that are still shown.
std::set<std::string> pruned(const std::set<std::string>& selection, const std::vector<std::string>& present);

}  // namespace corvanta::SelectionMath
