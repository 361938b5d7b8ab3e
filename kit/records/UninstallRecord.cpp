/*
 * Stores a history entry as JSON, reads it back and counts its successful moves. Nested identity,
 * snapshots and operations use their own JSON conversions, so an error thrown while decoding one
 * of them ends the reading of the whole record.
 */
#include "kit/records/UninstallRecord.h"

#include <algorithm>

#include "kit/records/RecordCoding.h"

namespace corvanta {

// Counts entries of `operations` only; backgroundServiceOperations adds nothing. Two successes and
// one failure give 2, an empty list 0.
std::int64_t UninstallRecord::succeededCount() const {
    return std::count_if(operations.begin(), operations.end(),
                         [](const TrashOperation& operation) { return operation.succeeded; });
}

void to_json(Json& json, const UninstallRecord& record) {
    json = Json{{"id", record.id},
                {"createdAt", recordcoding::encode(record.createdAt)},
                {"identity", record.identity},
                {"preRemovalSnapshot", record.preRemovalSnapshot},
                {"operations", record.operations}};
    recordcoding::putOptional(json, "postRemovalSnapshot", record.postRemovalSnapshot);
    // A present but empty list is still written, so it stays distinct from an absent one after
    // reading.
    recordcoding::putOptional(json, "backgroundServiceOperations", record.backgroundServiceOperations);
    recordcoding::putOptional(json, "followUpSnapshot", record.followUpSnapshot);
}

void from_json(const Json& json, UninstallRecord& record) {
    record.id = recordcoding::uuid(json, "id");
    record.createdAt = recordcoding::date(json, "createdAt");
    record.identity = recordcoding::value<AppIdentity>(json, "identity");
    // This snapshot is required, unlike the post-removal and follow-up ones, which may be missing
    // or null.
    record.preRemovalSnapshot = recordcoding::value<AnalysisSnapshot>(json, "preRemovalSnapshot");
    record.operations = recordcoding::list<TrashOperation>(json, "operations");
    record.postRemovalSnapshot = recordcoding::optionalValue<AnalysisSnapshot>(json, "postRemovalSnapshot");
    record.backgroundServiceOperations =
        recordcoding::optionalList<BackgroundServiceOperation>(json, "backgroundServiceOperations");
    record.followUpSnapshot = recordcoding::optionalValue<AnalysisSnapshot>(json, "followUpSnapshot");
}

}  // namespace corvanta
