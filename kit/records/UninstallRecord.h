/*
 * Gathers what is kept about one uninstall: the identity, the snapshot before removal, the outcome
 * of each move and optional later results. The JSON functions convert the whole record.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/AppIdentity.h"
#include "kit/records/BackgroundServiceOperation.h"
#include "kit/records/TrashOperation.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Json.h"

namespace corvanta {

// One entry of the uninstall history; identified by `id`.
struct UninstallRecord {
    std::string id{};  // upper-case UUID
    Date createdAt{};
    AppIdentity identity{};
    AnalysisSnapshot preRemovalSnapshot{};
    // May be empty, but the stored form must still hold the list.
    std::vector<TrashOperation> operations{};
    std::optional<AnalysisSnapshot> postRemovalSnapshot{};
    // Changeable after construction.
    std::optional<std::vector<BackgroundServiceOperation>> backgroundServiceOperations{};
    std::optional<AnalysisSnapshot> followUpSnapshot{};

    // Worked out from `operations` on each call, so it follows later changes to the list.
    std::int64_t succeededCount() const;

    // Compares the id too, so records with equal contents but different ids are unequal.
    friend bool operator==(const UninstallRecord&, const UninstallRecord&) = default;
};

void to_json(Json& json, const UninstallRecord& record);
void from_json(const Json& json, UninstallRecord& record);

}  // namespace corvanta
