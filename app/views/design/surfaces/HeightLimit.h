#pragma once

#include <optional>

namespace corvanta {

// The height above which a block scrolls: a fixed cap when there is one (no minimum applies); else
// the available height less `allowance` (what surrounds the block), but at least lowestHeightLimit;
// with nothing to measure against, no limit.
inline constexpr int lowestHeightLimit = 240;
int heightLimit(std::optional<int> fixedCap, std::optional<int> availableHeight, int allowance);

// Only a block strictly taller than its limit scrolls.
constexpr bool scrollsBeyond(int naturalHeight, int limit) { return naturalHeight > limit; }

}  // namespace corvanta
