/*
 * Derives the pane's wording and its enabling rules from plain values: counts, names, the queue
 * and the snapshot. The functions keep no state and do not touch the model, so the same input
 * gives the same answer and a view can call them on each refresh. The end button's title and help
 * both rest on isLastApplication, which keeps them in agreement.
 */
#include "app/views/bulk/BulkText.h"

#include <algorithm>

namespace corvanta::BulkText {

std::vector<InstalledApplication> candidates(const std::vector<InstalledApplication>& applications) {
    std::vector<InstalledApplication> kept;
    std::copy_if(applications.begin(), applications.end(), std::back_inserter(kept),
                 [](const InstalledApplication& app) { return !app.isSystemApplication; });
    return kept;
}

std::set<FileURL> selectingAll(std::set<FileURL> ticked, const std::vector<InstalledApplication>& candidates) {
    // The set ignores URLs it already holds: with A ticked and candidates A and B, the result is A
    // and B.
    for (const auto& app : candidates) ticked.insert(app.url);
    return ticked;
}

bool selectAllEnabled(std::size_t candidateCount) { return candidateCount > 0; }

bool clearEnabled(std::size_t tickedCount) { return tickedCount > 0; }

std::string countText(std::size_t tickedCount) { return std::to_string(tickedCount) + " selected"; }

std::string reviewTitle(std::size_t tickedCount) {
    // Just the count 1 takes the singular, so zero reads "Review 0 Apps".
    return "Review " + std::to_string(tickedCount) + " App" + (tickedCount == 1 ? "" : "s");
}

bool reviewEnabled(std::size_t tickedCount, bool isWorking) { return tickedCount >= 1 && !isWorking; }

std::string reviewHelp(std::size_t tickedCount) {
    return tickedCount >= 1 ? "Review the ticked apps one at a time; each is removed only after you confirm it."
                            : "Tick at least one app to review.";
}

std::string tickHelp(const std::string& name, bool isTicked) {
    return isTicked ? "Remove " + name + " from the bulk list."
                    : "Add " + name + " to the bulk list; you will review its files before removal.";
}

std::string tickAccessibleName(const std::string& name) { return "Select " + name; }

bool isLastApplication(const std::optional<BulkQueue>& queue) {
    // The index counts from zero, so in a queue of three the last application has index 2. The
    // size is cast to int before the subtraction: an empty queue gives -1, not a huge unsigned
    // number, and index 0 does not match it.
    return queue && queue->index == int(queue->appIDs.size()) - 1;
}

std::string endTitle(const std::optional<BulkQueue>& queue) {
    return isLastApplication(queue) ? "Finish" : "Cancel Bulk";
}

std::string endHelp(const std::optional<BulkQueue>& queue) {
    return isLastApplication(queue)
               ? "End the bulk pass. Any app not yet confirmed stays installed."
               : "Stop the bulk pass now. The current and remaining apps stay installed; already-removed apps are "
                 "unaffected.";
}

std::string skipHelp(const std::string& name) {
    return "Leave " + name + " installed and move to the next app. Nothing is removed.";
}

std::optional<std::string> removedChip(const std::optional<BulkQueue>& queue) {
    // No queue and no confirmed application both give no text, which the review bar takes as the
    // sign to hide its chip.
    if (!queue || queue->confirmedAppIDs.empty()) return std::nullopt;
    return std::to_string(queue->confirmedAppIDs.size()) + " removed";
}

std::string analyzingLabel(const std::string& name) { return "Analyzing " + name + "…"; }

bool showsFindings(const std::optional<AnalysisSnapshot>& snapshot,
                   const std::optional<InstalledApplication>& current) {
    // The URLs are compared because a snapshot can be present for an application other than the
    // current one.
    return snapshot && current && snapshot->appURL == current->url;
}

}  // namespace corvanta::BulkText
