#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kit/analysis/AppAnalyzer.h"

namespace corvanta {

// A cheap test that spares the full evaluation of search results that cannot be findings: an
// item of the general rules whose path holds neither identifier of the application at the start
// of a component nor its name in the file name earns at most the location's 12 points, unless a
// container's recorded owner or a launch job ties it to the application; and such an item named
// exactly for another installed application goes to that one whatever its records say.
// Conservative: any path or identity text outside ASCII, where lower-casing needs the full Unicode
// rules, is never excluded.
class AnalysisPrefilter {
public:
    // `coInstalled` are the other installed applications the evaluation arbitrates with.
    AnalysisPrefilter(const AppIdentity& identity, const FileURL& appURL,
                      const std::vector<MatchEngine::PreparedIdentity>& coInstalled);

    // True only when AppAnalyzer::evaluate would give nothing for this item of this location.
    bool excludes(const FileURL& item, const AppAnalyzer::SearchLocation& location) const;

private:
    bool pathCannotMatch(std::string_view path) const;
    // A path component, or the file name without a strippable extension, is exactly another
    // installed application's identifier, so the arbitration gives the item to that application
    // whatever the item's own records say.
    bool namedForAnotherApplication(const FileURL& item) const;

    AppIdentity identity_;
    FileURL appURL_;
    bool usable_ = true;                    // every identity text it compares is ASCII
    std::vector<std::string> identifiers_;  // lower case
    std::optional<std::string> name_;       // normalised, when long enough to be compared
    std::unordered_set<std::string> otherIdentifiers_;  // folded
};

}  // namespace corvanta
