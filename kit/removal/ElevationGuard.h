#pragma once

#include <optional>
#include <string>

#include "platform/foundation/FileURL.h"

namespace corvanta {

// What is known of one item before an elevated move.
struct ElevationCandidate {
    std::string resolvedPath;
    bool exists = false;
    bool isSymlink = false;
    bool ownedByCurrentUser = false;

    friend bool operator==(const ElevationCandidate&, const ElevationCandidate&) = default;
};

// Which items may ever be moved with administrator rights: top-level bundles in /Applications.
namespace ElevationGuard {

ElevationCandidate candidate(const FileURL& url);
// No sentence means eligible; otherwise the first failing rule's sentence.
std::optional<std::string> ineligibilityReason(const ElevationCandidate& candidate);

}  // namespace ElevationGuard

}  // namespace corvanta
