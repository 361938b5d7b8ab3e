/*
 * Stores the outcome of one move to the Trash as JSON and reads it back. The id, original URL and
 * success flag are required, and the rest is written only when present.
 */
#include "kit/records/TrashOperation.h"

#include "kit/records/RecordCoding.h"

namespace corvanta {

void to_json(Json& json, const TrashOperation& operation) {
    json = Json{{"id", operation.id},
                {"originalURL", recordcoding::encode(operation.originalURL)},
                {"succeeded", operation.succeeded}};
    recordcoding::putOptional(json, "trashedURL", operation.trashedURL);
    recordcoding::putOptional(json, "errorDescription", operation.errorDescription);
    recordcoding::putOptional(json, "failureReason", operation.failureReason);
}

void from_json(const Json& json, TrashOperation& operation) {
    operation.id = recordcoding::uuid(json, "id");
    operation.originalURL = recordcoding::fileURL(json, "originalURL");
    operation.trashedURL = recordcoding::optionalFileURL(json, "trashedURL");
    // The flag is read as stored and is not checked against trashedURL or failureReason.
    operation.succeeded = jsonfield::boolean(json, "succeeded");
    operation.errorDescription = jsonfield::optionalString(json, "errorDescription");
    // A missing reason stays absent, while an unknown reason text reads as other.
    operation.failureReason = recordcoding::optionalValue<RemovalFailureReason>(json, "failureReason");
}

}  // namespace corvanta
