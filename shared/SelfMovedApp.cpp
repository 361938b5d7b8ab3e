/*
 * Writes a self move as a JSON object, its date turned into a plain number.
 */
#include "shared/SelfMovedApp.h"

namespace corvanta {

void to_json(Json& json, const SelfMovedApp& move) {
    json = Json{{"bundlePath", move.bundlePath},
                {"basename", move.basename},
                {"movedAt", secondsSinceReferenceDate(move.movedAt)}};
}

}  // namespace corvanta
