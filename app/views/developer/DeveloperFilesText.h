#pragma once

#include "app/views/design/surfaces/PaneStates.h"
#include "kit/records/AnalysisSnapshot.h"

#include <optional>

namespace corvanta {

// The texts and rules of the developer files pane.
namespace DeveloperFilesText {

inline constexpr const char* title = "Developer Files";
inline constexpr const char* subtitle =
    "Regenerable build artifacts you can reclaim. Everything is held at Review - remove only what you no longer use.";
inline constexpr const char* progressLabel = "Scanning developer artifacts…";
inline constexpr const char* emptyTitle = "No Developer Artifacts";
inline constexpr const char* emptySymbol = "hammer";
inline constexpr const char* emptyDescription = "Nothing regenerable was found in the known developer locations.";

// The model's snapshot (none: null) when it is the developer files one; an analysis of anything else still held
// from before is never listed under this header.
const AnalysisSnapshot* shownSnapshot(const std::optional<AnalysisSnapshot>& snapshot);
// A scan's results are listed even when empty, and stay listed during a rescan.
PaneContent content(const AnalysisSnapshot* shown, bool isWorking);

}  // namespace DeveloperFilesText
}  // namespace corvanta
