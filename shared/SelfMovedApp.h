#pragma once

#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Json.h"

namespace corvanta {

// An application bundle that Corvanta itself moved to the Trash during an uninstall.
struct SelfMovedApp {
    std::string bundlePath;  // full path before the move
    std::string basename;    // the bundle's file name in its folder
    Date movedAt;
    friend bool operator==(const SelfMovedApp&, const SelfMovedApp&) = default;
};

// All three members are written; "movedAt" is seconds since 2001-01-01 UTC. The shared state's
// reader decodes them.
void to_json(Json& json, const SelfMovedApp& move);

}  // namespace corvanta
