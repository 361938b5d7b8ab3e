#include "shared/SentinelSharedState.h"

namespace corvanta {

void to_json(Json& json, const SentinelSharedState& state) {
    json = Json{{"schemaVersion", state.schemaVersion},
                {"selfMoves", state.selfMoves},
                {"recentlyOfferedBundleIDs", state.recentlyOfferedBundleIDs}};
}

void from_json(const Json& json, SentinelSharedState& state) {
    state.schemaVersion = jsonfield::integer(json, "schemaVersion");
    state.selfMoves = jsonfield::array(json, "selfMoves").get<std::vector<SelfMovedApp>>();
    state.recentlyOfferedBundleIDs.clear();
    for (const auto& identifier : jsonfield::array(json, "recentlyOfferedBundleIDs"))
        state.recentlyOfferedBundleIDs.push_back(jsonfield::asString(identifier));
}

}  // namespace corvanta
