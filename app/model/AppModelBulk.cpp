/*
 * Leads the user through several applications one after another. startBulkReview builds the queue,
 * advanceBulkToCurrentApp analyses the application at the queue's index, and the completion ticks
 * its recommended findings. bulkConfirmedAndAdvance and bulkAdvance move the index on until
 * finishBulk drops the queue and reloads the list. Results arrive later, so the steps check again
 * that the queue exists and its index is in range.
 */
#include <algorithm>

#include "app/model/AppModel.h"
#include "kit/trash/LeftoverRowText.h"
#include "platform/text/LocalizedComparison.h"

namespace corvanta {
namespace {

// Guards the appIDs[index] accesses; an index equal to the size means the pass is over.
bool indexInside(const BulkQueue& queue) {
    return queue.index >= 0 && static_cast<std::size_t>(queue.index) < queue.appIDs.size();
}

}  // namespace

// Unlisted and system applications are ignored, so the tick of an application that has left the
// list doesn't change here.
void AppModel::toggleBulkApp(const FileURL& url) {
    const auto& listed = applications();
    const auto found = std::ranges::find_if(listed, [&](const InstalledApplication& app) { return app.url == url; });
    if (found == listed.end() || found->isSystemApplication) return;
    bulkSelectedAppIDs.modify([&](std::set<FileURL>& ticked) {
        if (!ticked.erase(url)) ticked.insert(url);
    });
}

// Choosing from the current list drops unlisted URLs, and the set removes duplicates. If nothing
// remains, the state is left untouched.
void AppModel::startBulkReview(const std::vector<FileURL>& urls) {
    const std::set<FileURL> given(urls.begin(), urls.end());
    std::vector<InstalledApplication> chosen;
    std::ranges::copy_if(applications(), std::back_inserter(chosen), [&](const InstalledApplication& app) {
        return given.contains(app.url) && !app.isSystemApplication;
    });
    if (chosen.empty()) return;
    std::ranges::stable_sort(chosen, [](const InstalledApplication& a, const InstalledApplication& b) {
        return text::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
    BulkQueue queue;
    for (const auto& app : chosen) queue.appIDs.push_back(app.url);
    removalOutcome.set(std::nullopt);
    bulkQueue.set(std::move(queue));
    // applyAnalysis discards results outside the applications and bulk sections, so the section is
    // set before the first analysis starts.
    selectedSection.set(Section::bulk);
    advanceBulkToCurrentApp();
}

void AppModel::advanceBulkToCurrentApp() {
    if (!bulkQueue() || !indexInside(*bulkQueue())) {
        finishBulk();
        return;
    }
    // Sets the ID directly, because selectApplication would end the pass by clearing bulkQueue.
    // The snapshot and ticks therefore have to be cleared here.
    selectedApplicationID.set(bulkQueue()->appIDs[static_cast<std::size_t>(bulkQueue()->index)]);
    snapshot.set(std::nullopt);
    selectedFindingIDs.set({});
    analyzeSelected(whileAlive([this] { applyBulkSelectionForCurrentApp(); }));
}

// The pass can end while the analysis runs, hence the checks. The recommendation overwrites what
// perAppSelection held for this application.
void AppModel::applyBulkSelectionForCurrentApp() {
    if (!bulkQueue() || !indexInside(*bulkQueue()) || !snapshot()) return;
    auto recommended = bulkRecommendedSelection(*snapshot());
    bulkQueue.modify([&](std::optional<BulkQueue>& queue) {
        queue->perAppSelection[queue->appIDs[static_cast<std::size_t>(queue->index)]] = recommended;
    });
    // Read before the set is moved away on the next line.
    const bool ticked = !recommended.empty();
    selectedFindingIDs.set(std::move(recommended));
    if (ticked) setStatus(preselectedStatus(*snapshot()));
}

// A running application gets an empty set, so nothing is ticked for it. In the same case
// selectFindingsWhere leaves the existing ticks alone.
std::set<std::string> AppModel::bulkRecommendedSelection(const AnalysisSnapshot& snapshot) {
    std::set<std::string> recommended;
    if (snapshot.isApplicationRunning) return recommended;
    for (const auto& finding : snapshot.findings) {
        if (finding.confidence == FindingConfidence::safeToRemove && !finding.isProtectedLocation &&
            !finding.requiresAdministrator()) {
            recommended.insert(finding.id);
        }
    }
    return recommended;
}

void AppModel::stashCurrentBulkSelection() {
    if (!bulkQueue() || !indexInside(*bulkQueue())) return;
    bulkQueue.modify([&](std::optional<BulkQueue>& queue) {
        queue->perAppSelection[queue->appIDs[static_cast<std::size_t>(queue->index)]] = selectedFindingIDs();
    });
}

std::optional<FileURL> AppModel::bulkAppUnderReview() const {
    if (!bulkQueue() || !indexInside(*bulkQueue())) return std::nullopt;
    return bulkQueue()->appIDs[static_cast<std::size_t>(bulkQueue()->index)];
}

// The removal is recorded even if the pass has moved on. If A's removal ends while B is under
// review, A is marked confirmed and B stays current.
void AppModel::bulkConfirmedAndAdvance(const FileURL& removedApp) {
    if (!bulkQueue() || !indexInside(*bulkQueue())) return;
    bulkQueue.modify([&](std::optional<BulkQueue>& queue) { queue->confirmedAppIDs.insert(removedApp); });
    // The pass may have moved on while the removal ran; then it stays where it is.
    if (bulkQueue()->appIDs[static_cast<std::size_t>(bulkQueue()->index)] == removedApp) bulkAdvance();
}

void AppModel::bulkAdvance() {
    if (!bulkQueue()) return;
    bulkQueue.modify([](std::optional<BulkQueue>& queue) { ++queue->index; });
    // With 3 applications, advancing from index 2 gives 3, which is no longer below the size, so
    // the pass finishes.
    if (static_cast<std::size_t>(bulkQueue()->index) < bulkQueue()->appIDs.size()) {
        advanceBulkToCurrentApp();
    } else {
        finishBulk();
    }
}

void AppModel::finishBulk() {
    bulkQueue.set(std::nullopt);
    bulkSelectedAppIDs.set({});
    selectedSection.set(Section::applications);
    loadApplications();
    // Leftovers are scanned again only if an earlier scan was made; otherwise the pass doesn't
    // start one by itself.
    if (leftovers().kind != LeftoversScanState::Kind::notScanned) scanLeftovers();
}

std::string AppModel::bulkProgressText() const {
    if (!bulkQueue() || bulkQueue()->appIDs.empty()) return {};
    const auto count = bulkQueue()->appIDs.size();
    // The index starts at 0, so 1 is added, capped at the count: index 0 of 4 reads "1 of 4", and
    // index 4 still reads "4 of 4".
    const auto shown = std::min(static_cast<std::size_t>(bulkQueue()->index) + 1, count);
    return "Reviewing app " + std::to_string(shown) + " of " + std::to_string(count);
}

void AppModel::showBulkStatus() {
    setStatus("Found " + countLabel(static_cast<std::int64_t>(applications().size()), "application") + ".");
}

void AppModel::selectBulkApps(std::set<FileURL> urls) { bulkSelectedAppIDs.set(std::move(urls)); }

// Unlike finishBulk, this leaves the section as it is and reloads nothing.
void AppModel::abandonBulkPass() {
    bulkQueue.set(std::nullopt);
    bulkSelectedAppIDs.set({});
}

}  // namespace corvanta
