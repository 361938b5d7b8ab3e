#pragma once

#include <string>
#include <vector>

#include "kit/records/FileFinding.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// Finds regenerable build products and caches of the developer tools in a home folder.
struct DevArtifactInspector {
    struct Location {
        std::string title;
        std::string relativePath;
        std::string explanation;
        bool enumerateChildren = false;  // each entry is a finding, else the folder is one
    };

    std::vector<Location> locations;

    DevArtifactInspector();
    // Read-only; missing or unlistable folders add nothing.
    std::vector<FileFinding> scan(const FileURL& home) const;
};

}  // namespace corvanta
