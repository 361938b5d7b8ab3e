#include "app/views/developer/DeveloperFilesText.h"

namespace corvanta::DeveloperFilesText {

namespace {
// Where the model's developer files snapshot says its "application" is.
constexpr const char* developerSnapshotPath = "/Applications/.Corvanta-DeveloperFiles";
}  // namespace

const AnalysisSnapshot* shownSnapshot(const std::optional<AnalysisSnapshot>& snapshot) {
    if (!snapshot || snapshot->appURL.path != developerSnapshotPath) return nullptr;
    return &*snapshot;
}

PaneContent content(const AnalysisSnapshot* shown, bool isWorking) {
    if (shown) return PaneContent::findings;
    return isWorking ? PaneContent::progress : PaneContent::empty;
}

}  // namespace corvanta::DeveloperFilesText
