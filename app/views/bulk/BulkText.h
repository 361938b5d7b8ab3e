#pragma once

#include "app/model/BulkQueue.h"
#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/InstalledApplication.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvanta {

// The texts and rules of the bulk uninstall pane: the pick list and the review bar.
namespace BulkText {

inline constexpr const char* title = "Bulk Uninstall";
inline constexpr const char* subtitle =
    "Pick the apps to uninstall. You will review each app's files and confirm it individually before anything is "
    "moved to the Trash.";
inline constexpr const char* selectAll = "Select All";
inline constexpr const char* selectAllHelp =
    "Tick every removable app. You still review and confirm each one separately.";
inline constexpr const char* clear = "Clear";
inline constexpr const char* clearHelp = "Untick every app. Nothing is changed on disk.";
inline constexpr const char* reviewSymbol = "checklist";
inline constexpr const char* barHelp =
    "Review this app's files, then use “Move Selected to Trash…” below to remove it and advance. Skip leaves it "
    "installed; Cancel Bulk ends the pass.";
inline constexpr const char* removedHelp = "Apps you have already confirmed and moved to the Trash in this bulk pass.";
inline constexpr const char* skip = "Skip";
inline constexpr const char* skipSymbol = "arrow.uturn.forward";
inline constexpr const char* endSymbol = "xmark";

// The applications the pick list offers: every one that is not a system application, in list order.
std::vector<InstalledApplication> candidates(const std::vector<InstalledApplication>& applications);
// The ticks after "Select All": every candidate added, the ticks already there kept.
std::set<FileURL> selectingAll(std::set<FileURL> ticked, const std::vector<InstalledApplication>& candidates);
bool selectAllEnabled(std::size_t candidateCount);
bool clearEnabled(std::size_t tickedCount);
// "3 selected"
std::string countText(std::size_t tickedCount);
// "Review 1 App", "Review 2 Apps"
std::string reviewTitle(std::size_t tickedCount);
bool reviewEnabled(std::size_t tickedCount, bool isWorking);
std::string reviewHelp(std::size_t tickedCount);

// A pick row's tick box.
std::string tickHelp(const std::string& name, bool isTicked);
std::string tickAccessibleName(const std::string& name);

// The review bar while a pass runs (also when it does not: then it offers to cancel).
bool isLastApplication(const std::optional<BulkQueue>& queue);
std::string endTitle(const std::optional<BulkQueue>& queue);
std::string endHelp(const std::optional<BulkQueue>& queue);
std::string skipHelp(const std::string& name);
// "2 removed"; none before the first confirmed application.
std::optional<std::string> removedChip(const std::optional<BulkQueue>& queue);
// "Analyzing Editor…"
std::string analyzingLabel(const std::string& name);
// Only the analysis of the application under review is listed below the bar.
bool showsFindings(const std::optional<AnalysisSnapshot>& snapshot,
                   const std::optional<InstalledApplication>& current);

}  // namespace BulkText
}  // namespace corvanta
