/*
 * Stores an installed application as JSON, reads it back, hashes it and reduces it to a basic
 * identity. URL, name and system flag are required on reading, while bundle identifier and version
 * may be missing.
 */
#include "kit/records/InstalledApplication.h"

#include "kit/common/HashCombine.h"
#include "kit/records/RecordCoding.h"

namespace corvanta {

AppIdentity InstalledApplication::basicIdentity() const {
    return AppIdentity{.name = name, .bundleIdentifier = bundleIdentifier};
}

void to_json(Json& json, const InstalledApplication& application) {
    json = Json{{"url", recordcoding::encode(application.url)},
                {"name", application.name},
                {"isSystemApplication", application.isSystemApplication}};
    // These two are added after the object is built, and only when present, so an application
    // without a version has no "version" key.
    recordcoding::putOptional(json, "bundleIdentifier", application.bundleIdentifier);
    recordcoding::putOptional(json, "version", application.version);
}

void from_json(const Json& json, InstalledApplication& application) {
    // A missing or malformed URL throws here, before any member has been changed.
    application.url = recordcoding::fileURL(json, "url");
    application.name = jsonfield::string(json, "name");
    application.bundleIdentifier = jsonfield::optionalString(json, "bundleIdentifier");
    application.version = jsonfield::optionalString(json, "version");
    application.isSystemApplication = jsonfield::boolean(json, "isSystemApplication");
}

}  // namespace corvanta

// Covers the same five members that the JSON form carries, with the URL represented by its path.
std::size_t std::hash<corvanta::InstalledApplication>::operator()(
    const corvanta::InstalledApplication& application) const noexcept {
    std::size_t seed = 0;
    corvanta::hashCombine(seed, application.url.path);
    corvanta::hashCombine(seed, application.name);
    corvanta::hashCombine(seed, application.bundleIdentifier);
    corvanta::hashCombine(seed, application.version);
    corvanta::hashCombine(seed, application.isSystemApplication);
    return seed;
}
