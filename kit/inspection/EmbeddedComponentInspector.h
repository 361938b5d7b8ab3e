#pragma once

#include <string>
#include <vector>

#include "kit/records/MatchEvidence.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

struct EmbeddedComponentInspection {
    std::vector<MatchEvidence> evidence;
    // Bundle identifiers of embedded login items and labels of embedded launch agents,
    // without duplicates, sorted ascending.
    std::vector<std::string> identifiers;
};

// Looks inside an application bundle for helpers, login items, plug-ins, system extensions and
// launch-agent definitions. Only reads; a missing or unreadable folder contributes nothing.
class EmbeddedComponentInspector {
public:
    EmbeddedComponentInspection inspect(const FileURL& appURL) const;
};

}  // namespace corvanta
