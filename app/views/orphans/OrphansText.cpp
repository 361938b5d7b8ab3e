/*
 * Derives what the pane shows from the model's snapshot. shownSnapshot comes first and filters out
 * an application's analysis; the other functions take its result, where null means nothing to
 * list, so they need no check of their own for the snapshot's kind.
 */
#include "app/views/orphans/OrphansText.h"

#include "kit/trash/LeftoverRowText.h"

namespace corvanta::OrphansText {

namespace {
// Where the model's possible-orphans snapshot says its "application" is.
constexpr const char* orphanSnapshotPath = "/";
}  // namespace

const AnalysisSnapshot* shownSnapshot(const std::optional<AnalysisSnapshot>& snapshot) {
    if (!snapshot || snapshot->appURL.path != orphanSnapshotPath) return nullptr;
    // Points into the caller's optional and is valid only while that snapshot stays in place.
    return &*snapshot;
}

std::optional<std::size_t> orphanCount(const AnalysisSnapshot* shown) {
    // No findings gives no value rather than 0, so countText never says "0 items" and content
    // doesn't choose the findings list for an empty snapshot.
    if (!shown || shown->findings.empty()) return std::nullopt;
    return shown->findings.size();
}

std::optional<std::string> countText(const AnalysisSnapshot* shown) {
    const auto count = orphanCount(shown);
    if (!count) return std::nullopt;
    return "· " + countLabel(std::int64_t(*count), "item");
}

std::optional<OrphanGuidanceSummary> guidance(const AnalysisSnapshot* shown) {
    if (!shown) return std::nullopt;
    return OrphanGuidance::summary(shown->findings);
}

std::vector<std::string> guidancePoints(const std::optional<OrphanGuidanceSummary>& summary) {
    return summary ? summary->points : std::vector<std::string>{};
}

// Three findings during a rescan still give findings; no findings gives progress while working and
// empty afterwards.
PaneContent content(const AnalysisSnapshot* shown, bool isWorking) {
    if (orphanCount(shown)) return PaneContent::findings;
    return isWorking ? PaneContent::progress : PaneContent::empty;
}

}  // namespace corvanta::OrphansText
