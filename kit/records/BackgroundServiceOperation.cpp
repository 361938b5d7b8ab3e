/*
 * Converts the outcome of pausing one launchd job to a JSON object and back. The error text is
 * optional and is handled apart from the four fixed members.
 */
#include "kit/records/BackgroundServiceOperation.h"

#include "kit/records/RecordCoding.h"

namespace corvanta {

void to_json(Json& json, const BackgroundServiceOperation& operation) {
    json = Json{{"id", operation.id},
                {"serviceIdentifier", operation.serviceIdentifier},
                {"wasRegistered", operation.wasRegistered},
                {"paused", operation.paused}};
    recordcoding::putOptional(json, "errorDescription", operation.errorDescription);
}

// The keys must stay the same as those written above, or stored operations can no longer be read
// back.
void from_json(const Json& json, BackgroundServiceOperation& operation) {
    operation.id = recordcoding::uuid(json, "id");
    operation.serviceIdentifier = jsonfield::string(json, "serviceIdentifier");
    operation.wasRegistered = jsonfield::boolean(json, "wasRegistered");
    operation.paused = jsonfield::boolean(json, "paused");
    operation.errorDescription = jsonfield::optionalString(json, "errorDescription");
}

}  // namespace corvanta
