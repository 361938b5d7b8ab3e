#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace corvanta {

// The helper's answer for one item of a request.
struct CVMoveResult {
    std::string sourcePath;                   // the item as named, or the receipt file concerned
    std::optional<std::string> trashedPath;   // where it now lies; only on success
    bool succeeded = false;
    std::optional<std::string> errorMessage;  // the sentence for the user; only on failure

    static CVMoveResult success(std::string sourcePath, std::string trashedPath);
    static CVMoveResult failure(std::string sourcePath, std::string errorMessage);

    friend bool operator==(const CVMoveResult&, const CVMoveResult&) = default;
};

// Absent optionals are left out; on reading, a missing or null optional is absent, while a
// missing or mistyped "sourcePath" or "succeeded" is an error.
void to_json(Json& json, const CVMoveResult& result);
void from_json(const Json& json, CVMoveResult& result);

}  // namespace corvanta
