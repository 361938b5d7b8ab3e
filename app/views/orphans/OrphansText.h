#pragma once

#include "app/views/design/surfaces/PaneStates.h"
#include "kit/records/AnalysisSnapshot.h"
#include "kit/orphans/OrphanGuidance.h"

#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The texts and rules of the possible-orphans pane and its guidance popover.
namespace OrphansText {

inline constexpr const char* title = "Possible Orphans";
inline constexpr const char* infoSymbol = "info.circle";
inline constexpr const char* infoHelp = "What Possible Orphans are and how to read them.";
inline constexpr const char* progressLabel = "Looking for leftovers from apps that aren't installed…";
inline constexpr const char* emptyTitle = "No Possible Orphans";
inline constexpr const char* emptySymbol = "checkmark.shield";
inline constexpr const char* emptyDescription = "Nothing was found that belongs to an app that isn't installed.";
inline constexpr const char* guidanceSymbol = "lightbulb";
inline constexpr const char* guidanceExplanation =
    "Leftovers from apps you've already deleted - stray settings files and background helpers whose app is gone. "
    "Cleaning them up is optional. Corvanta never ticks them for you or marks them \"Safe,\" because there's no app "
    "left to check against.";
inline constexpr int guidanceWidth = 380;

// The model's snapshot (none: null) when it is the possible-orphans one; an application's analysis still held
// from before is not a list of orphans and is never shown here.
const AnalysisSnapshot* shownSnapshot(const std::optional<AnalysisSnapshot>& snapshot);
// The number of findings on screen; none without a snapshot or findings.
std::optional<std::size_t> orphanCount(const AnalysisSnapshot* shown);
// "· 1 item", "· 3 items"; none without a count.
std::optional<std::string> countText(const AnalysisSnapshot* shown);
std::optional<OrphanGuidanceSummary> guidance(const AnalysisSnapshot* shown);
// The popover's bullet points: none without a summary.
std::vector<std::string> guidancePoints(const std::optional<OrphanGuidanceSummary>& summary);
// A rescan keeps the findings on screen; the progress shows only while none are.
PaneContent content(const AnalysisSnapshot* shown, bool isWorking);

}  // namespace OrphansText
}  // namespace corvanta
