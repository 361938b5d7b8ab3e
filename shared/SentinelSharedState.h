#pragma once

#include <cstdint>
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

// All three members are required when reading; other members are ignored.
void to_json(Json& json, const SentinelSharedState& state);
void from_json(const Json& json, SentinelSharedState& state);

}  // namespace corvanta
