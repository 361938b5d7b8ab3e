#pragma once

#include <string>
#include <vector>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/FileFinding.h"

namespace corvanta {

// The possible leftovers of one application that is no longer installed, or of one orphaned
// registration. Not stored.
struct OrphanGroup {
    // A bundle identifier or a prefixed key such as "system-extension:" + identifier.
    std::string suspectedBundleIdentifier{};
    std::vector<FileFinding> findings{};

    const std::string& id() const { return suspectedBundleIdentifier; }
    // A snapshot standing for the group as if its leftovers belonged to an analysed application at
    // a made-up path that names no real bundle; a new id and the current time on every call.
    AnalysisSnapshot snapshot() const;
};

}  // namespace corvanta
