#include "shared/SelfMovedApp.h"

#include <cmath>

namespace corvanta {
namespace {

// Dates are kept in nanoseconds since 1970, about 292 years either way; a stored number
// outside a safe part of that range is not a date this system wrote.
constexpr double maxStoredSeconds = 8.0e9;

}  // namespace

void to_json(Json& json, const SelfMovedApp& move) {
    json = Json{{"bundlePath", move.bundlePath},
                {"basename", move.basename},
                {"movedAt", secondsSinceReferenceDate(move.movedAt)}};
}

void from_json(const Json& json, SelfMovedApp& move) {
    move.bundlePath = jsonfield::string(json, "bundlePath");
    move.basename = jsonfield::string(json, "basename");
    const double seconds = jsonfield::number(json, "movedAt");
    if (!(std::fabs(seconds) <= maxStoredSeconds)) throw JsonDecodeError("member \"movedAt\" is out of range");
    move.movedAt = dateFromReferenceSeconds(seconds);
}

}  // namespace corvanta
