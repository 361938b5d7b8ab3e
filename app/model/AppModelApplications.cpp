/*
 * Holds the list of installed applications and the current selection, and brings an application up
 * for review on request. loadApplications discovers in detached work, and applyDiscovery
 * reconciles the selection with the new list and starts scans that waited for it.
 * selectApplication is where per-application state gets reset, so the review and show paths go
 * through it. A review request that arrives while a dialog or confirmed action holds the model is
 * queued and presented later.
 */
#include <algorithm>
#include <filesystem>

#include "app/model/AppModel.h"
#include "kit/trash/LeftoverRowText.h"
#include "platform/foundation/BundleReader.h"
#include "platform/text/LocalizedComparison.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

std::string applicationCountLine(std::size_t count) {
    return "Found " + countLabel(static_cast<std::int64_t>(count), "application") + ".";
}

// Both sides are lowercased and then normalised to NFC, so "é" typed as one code point also
// matches a name that stores it as "e" plus a combining accent.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return text::nfc(text::lowercased(text)).find(text::nfc(text::lowercased(part))) != std::string::npos;
}

// The error_code overload makes a missing or unreadable path count as false instead of throwing.
// The bundle is read only once the path has proved to be a directory with the "app" extension.
bool isApplicationBundle(const FileURL& url) {
    std::error_code error;
    return std::filesystem::is_directory(url.path, error) && text::lowercased(url.pathExtension()) == "app" &&
           BundleReader::read(url.path).has_value();
}

void sortByName(std::vector<InstalledApplication>& applications) {
    std::stable_sort(applications.begin(), applications.end(), [](const auto& a, const auto& b) {
        return text::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
}

}  // namespace

void AppModel::loadApplications() {
    beginFlow();
    setStatus("Discovering installed applications…");
    environment_.executor->runDetached(
        TaskPriority::userInitiated, [discover = environment_.discover] { return discover(); },
        whileAlive([this](std::vector<InstalledApplication> found) { applyDiscovery(std::move(found)); }));
}

void AppModel::applyDiscovery(std::vector<InstalledApplication> found) {
    applications.set(std::move(found));
    const auto& listed = applications();
    // A selection that has left the list is cleared, and no replacement is chosen in the same
    // pass. With nothing selected, the first non-system application is picked, unless a removal
    // outcome is present; then the selection stays empty.
    if (selectedApplicationID()) {
        const auto selected = *selectedApplicationID();
        if (std::none_of(listed.begin(), listed.end(), [&](const auto& app) { return app.url == selected; })) {
            selectedApplicationID.set(std::nullopt);
            snapshot.set(std::nullopt);
            selectedFindingIDs.set({});
        }
    } else if (!removalOutcome()) {
        const auto first = std::find_if(listed.begin(), listed.end(),
                                        [](const auto& app) { return !app.isSystemApplication; });
        selectedApplicationID.set(first == listed.end() ? std::nullopt : std::optional<FileURL>(first->url));
    }
    endFlow();
    setStatus(applicationCountLine(applications().size()));
    // Set before the waiting scans are started. Each waiting flag is cleared before its work
    // begins, so the next discovery doesn't start that work again.
    hasDiscoveredApplications = true;
    if (orphanScanWaitingForDiscovery) {
        orphanScanWaitingForDiscovery = false;
        endFlow();
        scanOrphans();
    }
    if (leftoverCheckWaitingForDiscovery) {
        leftoverCheckWaitingForDiscovery = false;
        runLeftoverCheckIfDue();
    }
}

// Matches the name or, if there is one, the bundle identifier, and keeps the order of the list.
std::vector<InstalledApplication> AppModel::filteredApplications() const {
    const auto& search = searchText();
    if (search.empty()) return applications();
    std::vector<InstalledApplication> matching;
    for (const auto& application : applications()) {
        if (containsIgnoringCase(application.name, search) ||
            (application.bundleIdentifier && containsIgnoringCase(*application.bundleIdentifier, search))) {
            matching.push_back(application);
        }
    }
    return matching;
}

// Empty also when an ID is selected but the list no longer holds it; callers must handle both
// cases alike.
std::optional<InstalledApplication> AppModel::selectedApplication() const {
    if (!selectedApplicationID()) return std::nullopt;
    for (const auto& application : applications()) {
        if (application.url == *selectedApplicationID()) return application;
    }
    return std::nullopt;
}

void AppModel::presentForReview(const FileURL& appURL, bool preselectRecommended) {
    presentForReview(appURL, [preselectRecommended] { return preselectRecommended; });
}

// Checks the bundle, adds it to the list if discovery missed it, selects it and starts its
// analysis. The judgement is a callable so that a queued request is decided when it is presented,
// not when it was made.
void AppModel::presentForReview(const FileURL& appURL, PreselectJudgement preselectRecommended) {
    if (holdsHandoffs()) {
        // There is one slot: a later request replaces the one already waiting.
        queuedHandoff_ = QueuedHandoff{QueuedHandoff::Kind::review, appURL, std::move(preselectRecommended)};
        return;
    }
    // Brought to a standardised directory URL first, since the lookup below compares URLs for
    // equality.
    const FileURL url = FileURL::directory(paths::standardized(appURL.path));
    if (!isApplicationBundle(url)) {
        setStatus("That isn't an application bundle.");
        return;
    }
    const auto& listed = applications();
    auto found = std::find_if(listed.begin(), listed.end(), [&](const auto& app) { return app.url == url; });
    InstalledApplication record = found != listed.end() ? *found : environment_.makeApplication(url);
    // The record is a copy, so it stays valid when push_back and sorting invalidate iterators into
    // the list.
    if (found == listed.end()) {
        applications.modify([&](auto& list) {
            list.push_back(record);
            sortByName(list);
        });
    }
    // Selecting ends a running bulk pass; the status line says so once the review is shown.
    const StatusLine endedPass = bulkQueue() ? endedBulkPassStatus(record.name) : StatusLine{};
    selectedSection.set(Section::applications);
    // Clearing the selection first gets past the early return in selectApplication. Without it,
    // reviewing the application that is already selected would keep its old snapshot, ticks and
    // removal outcome.
    selectedApplicationID.set(std::nullopt);
    selectApplication(record.url);
    // Protected system applications are selected and explained but not analysed. The message about
    // an ended bulk pass goes in front, because this path has no completion to show it later.
    if (record.isSystemApplication) {
        setStatus(endedPass.message + (endedPass.message.empty() ? "" : " ") + record.name +
                      " is a protected system application and cannot be removed.",
                  {record.name});
        return;
    }
    // Evaluated once, before the analysis starts; the completion uses the stored answer.
    const bool preselect = preselectRecommended && preselectRecommended();
    analyzeSelected(whileAlive([this, preselect, endedPass] {
        if (preselect) {
            selectRecommended();
            if (!selectedFindingIDs().empty()) setStatus(preselectedStatus(*snapshot()));
        }
        // Set last, so the note about the ended pass wins over the analysis and preselection
        // texts.
        if (!endedPass.message.empty()) statusLine.set(endedPass);
    }));
}

// Needs a bulk queue, so it must be called before selectApplication drops it. The application
// under review counts as left: with 5 queued and index 2, 5 - 2 = 3 are reported.
StatusLine AppModel::endedBulkPassStatus(const std::string& reviewedName) const {
    const auto& queue = *bulkQueue();
    const auto left = static_cast<std::int64_t>(queue.appIDs.size()) - std::max(queue.index, 0);
    return {"Bulk uninstall ended to review " + reviewedName + "; " + countLabel(std::max<std::int64_t>(left, 0), "app") +
                " left in the pass " + (left == 1 ? "was" : "were") + " not removed.",
            {reviewedName}};
}

// Nothing may change what an open modal layer or a confirmed action acts on, nor the view behind it,
// nor take what the action left away unseen: a review clears the removal and Homebrew cards,
// Possible Orphans the Homebrew ones.
bool AppModel::holdsHandoffs() const {
    return runningConfirmedActions_ > 0 || anyModalLayerOpen() || holdingNoticeDue();
}

// Posts one check at a time, however often it is called. The hold is tested when the check runs;
// if it still applies, the request stays queued and another call is needed to try again.
void AppModel::presentQueuedHandoffWhenFree() {
    if (!queuedHandoff_ || queuedHandoffCheckPosted_) return;
    queuedHandoffCheckPosted_ = true;
    environment_.executor->post(whileAlive([this] {
        queuedHandoffCheckPosted_ = false;
        if (!queuedHandoff_ || holdsHandoffs()) return;
        // The slot is emptied before presenting, so a request queued from within the presentation
        // isn't lost.
        QueuedHandoff handoff = *std::exchange(queuedHandoff_, std::nullopt);
        if (handoff.kind == QueuedHandoff::Kind::possibleOrphans) {
            openPossibleOrphansFromLeftoverCheck();
        } else {
            presentForReview(handoff.appURL, std::move(handoff.preselectRecommended));
        }
    }));
}

void AppModel::showApplication(const std::optional<FileURL>& url) {
    const Section previousSection = selectedSection();
    selectedSection.set(Section::applications);
    // Compared before selectApplication changes the ID. If it differed, the state and status have
    // already been reset there.
    const bool differed = url != selectedApplicationID();
    selectApplication(url);
    if (differed || previousSection == Section::applications) return;
    const auto application = selectedApplication();
    // Coming back from another section to the same application, the snapshot is kept only if it
    // belongs to that application; otherwise it and the ticks are dropped.
    if (snapshot() && application && snapshot()->appURL == application->url) {
        setStatus(analysisStatus(*snapshot()));
    } else {
        snapshot.set(std::nullopt);
        selectedFindingIDs.set({});
        setStatus(applicationCountLine(applications().size()));
    }
}

void AppModel::selectApplication(const std::optional<FileURL>& url) {
    // Selecting ends a bulk pass even when the URL is unchanged, which is why this stands before
    // the early return.
    if (bulkQueue()) {
        bulkQueue.set(std::nullopt);
        bulkSelectedAppIDs.set({});
    }
    if (url == selectedApplicationID()) return;
    // From here on, everything tied to the previous application is cleared. New per-application
    // state needs a reset here too, or it would show under the next selection.
    selectedApplicationID.set(url);
    snapshot.set(std::nullopt);
    selectedFindingIDs.set({});
    removalOutcome.set(std::nullopt);
    retryableFindings.clear();
    lastRemovalSnapshot.reset();
    runningBackgroundServiceIDs.set({});
    homebrewCaskToken.set(std::nullopt);
    homebrewReconcileOffer.set(std::nullopt);
    homebrewReconcileResult.set(std::nullopt);
    resetConfirmation_.cancel();
    resetPriorSelection.clear();
    setStatus(applicationCountLine(applications().size()));
}

void AppModel::setSearchText(const std::string& text) { searchText.setIfChanged(text); }

void AppModel::selectSection(Section section) { selectedSection.set(section); }

}  // namespace corvanta
