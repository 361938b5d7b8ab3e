#pragma once

#include <cstddef>
#include <optional>

namespace corvanta {

// The result and offer cards, in the order in which they take their turn.
enum class CVNotice {
    removalResult = 0,
    putBackResult = 1,
    deleteResult = 2,
    backgroundItemResult = 3,
    sentinel = 4,
    homebrewOffer = 5,
    homebrewResult = 6,
};
inline constexpr std::size_t noticeCount = std::size_t(CVNotice::homebrewResult) + 1;

// The notice with that raw value; none outside 0 to 6.
std::optional<CVNotice> noticeFromRawValue(int rawValue);

}  // namespace corvanta
