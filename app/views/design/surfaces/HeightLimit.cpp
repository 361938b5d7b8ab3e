/*
 * Picks one height from a cap or the available room: without a cap, 300 less an allowance of 100
 * gives 240, not 200.
 */
#include "app/views/design/surfaces/HeightLimit.h"

#include <algorithm>
#include <limits>

namespace corvanta {

int heightLimit(std::optional<int> fixedCap, std::optional<int> availableHeight, int allowance) {
    if (fixedCap) return *fixedCap;
    if (!availableHeight) return std::numeric_limits<int>::max();
    return std::max(*availableHeight - allowance, lowestHeightLimit);
}

}  // namespace corvanta
