#pragma once

#include "kit/records/StoredEnumeration.h"

namespace corvanta {

// A finding's tier, from the strongest case for removal to the weakest; ordering by tier uses
// this declared order. The display text is also the stored form.
enum class FindingConfidence {
    safeToRemove,
    probablyLeftover,
    review,
    inUse,
};

inline constexpr std::array<FindingConfidence, 4> allFindingConfidences = {
    FindingConfidence::safeToRemove, FindingConfidence::probablyLeftover, FindingConfidence::review,
    FindingConfidence::inUse};

// 3 for the strongest tier down to 0 for the weakest.
constexpr int rank(FindingConfidence confidence) { return 3 - static_cast<int>(confidence); }

template <>
struct StoredEnumerationTexts<FindingConfidence> {
    static constexpr std::array<std::string_view, 4> texts = {"Safe to Remove", "Probably Leftover", "Review",
                                                              "In Use"};
    static constexpr FindingConfidence fallback = FindingConfidence::review;
};
static_assert(StoredEnumerationTexts<FindingConfidence>::texts.size() ==
              static_cast<std::size_t>(FindingConfidence::inUse) + 1);

inline void to_json(Json& json, FindingConfidence value) { json = toString(value); }
inline void from_json(const Json& json, FindingConfidence& value) {
    value = readStoredEnumeration<FindingConfidence>(json);
}

}  // namespace corvanta
