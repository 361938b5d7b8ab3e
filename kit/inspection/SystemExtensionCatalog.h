#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/records/MatchEvidence.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// A staged or active system extension as the system's extension database records it.
struct SystemExtensionRecord {
    std::string extID;
    std::optional<std::string> uniqueID;
    std::optional<std::string> state;  // such as "activated_waiting_for_user" or "terminated"
    std::vector<std::string> categories;
    std::optional<std::string> teamID;
    std::optional<std::string> ownerAppBundlePath;  // standardised
    std::vector<std::string> ownerAppIdentifiers;   // without duplicates
    friend bool operator==(const SystemExtensionRecord&, const SystemExtensionRecord&) = default;
};

// Reads the system-extension database and explains how such extensions are removed.
namespace SystemExtensionCatalog {

// The entries of "db.plist" inside the root, in database order; an entry of the wrong shape is
// left out alone, and an unreadable database gives none.
std::vector<SystemExtensionRecord> load(const FileURL& systemExtensionsRoot);
// The guidance for a system- or kernel-extension item, which must not be moved to the Trash.
MatchEvidence removalGuidance(const std::optional<SystemExtensionRecord>& record, const FileURL& ext);

}  // namespace SystemExtensionCatalog

}  // namespace corvanta
