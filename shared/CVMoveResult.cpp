/*
 * Builds results and converts them to and from JSON. The JSON library finds to_json and from_json
 * by argument-dependent lookup, so they must stay in the namespace of CVMoveResult.
 */
#include "shared/CVMoveResult.h"

namespace corvanta {

CVMoveResult CVMoveResult::success(std::string sourcePath, std::string trashedPath) {
    return {std::move(sourcePath), std::move(trashedPath), true, std::nullopt};
}

CVMoveResult CVMoveResult::failure(std::string sourcePath, std::string errorMessage) {
    return {std::move(sourcePath), std::nullopt, false, std::move(errorMessage)};
}

void to_json(Json& json, const CVMoveResult& result) {
    // Starting from an empty object drops whatever a reused value held.
    json = Json::object();
    json["sourcePath"] = result.sourcePath;
    if (result.trashedPath) json["trashedPath"] = *result.trashedPath;
    json["succeeded"] = result.succeeded;
    if (result.errorMessage) json["errorMessage"] = *result.errorMessage;
}

void from_json(const Json& json, CVMoveResult& result) {
    result.sourcePath = jsonfield::string(json, "sourcePath");
    // Assigned even when absent, which clears an older path in `result`.
    result.trashedPath = jsonfield::optionalString(json, "trashedPath");
    result.succeeded = jsonfield::boolean(json, "succeeded");
    result.errorMessage = jsonfield::optionalString(json, "errorMessage");
}

}  // namespace corvanta
