#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/InstalledApplication.h"
#include "kit/orphans/OrphanGroup.h"
#include "kit/trash/LeftoverRow.h"

namespace corvanta {

// Line-per-item texts of the engine's outputs, so that outputs on the same tree can be compared
// across builds: what is new on every run (identifiers, dates, disk identities) is left out and
// paths are written relative to `root`. Sizes depend on the file system, so they are optional.
struct EngineOutputText {
    std::string root;
    bool withSizes = true;

    std::string analysis(const AnalysisSnapshot& snapshot) const;
    std::string orphanGroups(const std::vector<OrphanGroup>& groups) const;
    std::string leftoverRows(const std::vector<LeftoverRow>& rows) const;
    std::string applications(const std::vector<InstalledApplication>& applications) const;

    // FNV-1a of the text, for a one-line comparison of large outputs.
    static std::uint64_t digest(std::string_view text);

private:
    std::string relative(const std::string& path) const;
    std::string finding(const FileFinding& finding) const;
};

}  // namespace corvanta
