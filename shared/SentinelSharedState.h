#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "shared/SelfMovedApp.h"

namespace corvanta {

// What the application and the Trash sentinel agent share through "sentinel-shared.json".
struct SentinelSharedState {
    std::int64_t schemaVersion = 1;  // kept as read; never checked
    std::vector<SelfMovedApp> selfMoves;
    std::vector<std::string> recentlyOfferedBundleIDs;  // oldest first
    friend bool operator==(const SentinelSharedState&, const SentinelSharedState&) = default;
};

void to_json(Json& json, const SentinelSharedState& state);

// Reads the stored form straight into the state's lists, with no document of the whole text in
// between. Nothing when the text is not one JSON object, nests deeper than maximumJsonDepth, or
// lacks one of the three members or holds it with the wrong type (a repeated member counts by its
// last value); other members are ignored. A self move needs all three of its members, its
// "movedAt" within about 250 years of the reference date.
std::optional<SentinelSharedState> readSentinelSharedState(std::istream& json);

}  // namespace corvanta
