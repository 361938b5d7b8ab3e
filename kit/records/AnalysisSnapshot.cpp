/*
 * Converts an analysis snapshot to a JSON object and back. Both directions use the same six keys,
 * so a new field must be added to both functions or it is lost on reload.
 */
#include "kit/records/AnalysisSnapshot.h"

#include "kit/records/RecordCoding.h"

namespace corvanta {

void to_json(Json& json, const AnalysisSnapshot& snapshot) {
    json = Json{{"id", snapshot.id},
                {"createdAt", recordcoding::encode(snapshot.createdAt)},
                {"appURL", recordcoding::encode(snapshot.appURL)},
                {"identity", snapshot.identity},
                {"isApplicationRunning", snapshot.isApplicationRunning},
                {"findings", snapshot.findings}};
}

// Fields are filled in one by one; if a read throws, the earlier ones already hold new values.
void from_json(const Json& json, AnalysisSnapshot& snapshot) {
    snapshot.id = recordcoding::uuid(json, "id");
    snapshot.createdAt = recordcoding::date(json, "createdAt");
    snapshot.appURL = recordcoding::fileURL(json, "appURL");
    snapshot.identity = recordcoding::value<AppIdentity>(json, "identity");
    snapshot.isApplicationRunning = jsonfield::boolean(json, "isApplicationRunning");
    snapshot.findings = recordcoding::list<FileFinding>(json, "findings");
}

}  // namespace corvanta
