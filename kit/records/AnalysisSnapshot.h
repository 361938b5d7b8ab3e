#pragma once

#include <string>
#include <vector>

#include "kit/records/AppIdentity.h"
#include "kit/records/FileFinding.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/Json.h"

namespace corvanta {

// The result of analysing one application at one moment; identified by `id`.
struct AnalysisSnapshot {
    std::string id{};  // upper-case UUID
    Date createdAt{};
    FileURL appURL{};
    AppIdentity identity{};
    bool isApplicationRunning = false;
    std::vector<FileFinding> findings{};  // in the analysis's order

    friend bool operator==(const AnalysisSnapshot&, const AnalysisSnapshot&) = default;
};

void to_json(Json& json, const AnalysisSnapshot& snapshot);
void from_json(const Json& json, AnalysisSnapshot& snapshot);

}  // namespace corvanta
