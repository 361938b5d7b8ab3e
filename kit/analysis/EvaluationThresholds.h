#pragma once

#include <cstdint>

// The numbers the finding evaluation decides with; the explanation of the analysis quotes them
// from here, so what it says cannot drift from what the evaluation does.
namespace corvanta::evaluation {

// Below this an item without an exact identifier match is not reported at all.
inline constexpr std::int64_t minimumScore = 22;
inline constexpr std::int64_t safeToRemoveScore = 75;
inline constexpr std::int64_t probablyLeftoverScore = 52;
// In a protected location the highest tier is Probably Leftover, from this score.
inline constexpr std::int64_t protectedProbablyLeftoverScore = 65;
// An item not modified for this many days gets this many supporting points.
inline constexpr std::int64_t ageBonusDays = 180;
inline constexpr std::int64_t ageBonusPoints = 3;

}  // namespace corvanta::evaluation
