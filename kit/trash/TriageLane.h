#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// The Trash manager's lanes, from "purge freely" to "the user probably wants this".
enum class TriageLane { safeToPurge, review, likelyWanted };

namespace triage_lane {

inline constexpr std::array<TriageLane, 3> allCases = {TriageLane::safeToPurge, TriageLane::review,
                                                       TriageLane::likelyWanted};

std::string rawValue(TriageLane lane);
std::string label(TriageLane lane);
// Absent for any text that is not a raw value.
std::optional<TriageLane> fromRawValue(std::string_view raw);

}  // namespace triage_lane
}  // namespace corvanta
