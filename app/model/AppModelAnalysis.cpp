/*
 * Analyses the selected application in detached work and turns the result into observable model
 * state. analyzeSelected clears the previous result and starts the work; applyAnalysis publishes
 * it if the application is still on screen, then runs the caller's completion. The remaining
 * methods tick findings by rule or one at a time. They work on IDs, and selectedFindings resolves
 * those against the current snapshot.
 */
#include "app/model/AppModel.h"
#include "kit/trash/LeftoverRowText.h"

namespace corvanta {

struct AppModel::AnalysisResult {
    AnalysisSnapshot snapshot;
    std::vector<std::string> runningServices;
    std::optional<std::string> caskToken;
};

// With no selected application in the list, this returns before beginFlow and the completion is
// never called. Otherwise the old ticks and service and Homebrew details are cleared first, so
// they can't be shown beside the new analysis.
void AppModel::analyzeSelected(std::function<void()> completion) {
    const auto application = selectedApplication();
    if (!application) return;
    beginFlow();
    setStatus("Inspecting identity, receipts, and related files…");
    selectedFindingIDs.set({});
    runningBackgroundServiceIDs.set({});
    homebrewCaskToken.set(std::nullopt);
    homebrewReconcileOffer.set(std::nullopt);
    homebrewReconcileResult.set(std::nullopt);

    // The controller and inspector use the command runner; the work keeps it alive.
    auto work = [analyze = environment_.analyze, runner = environment_.commandRunner,
                 controller = backgroundServiceController_, inspector = homebrewInspector_,
                 application = *application, peers = applications()] {
        // The analysis must come first: the service lookup takes its identifiers from the
        // snapshot's identity.
        AnalysisResult result{analyze(application, peers), {}, {}};
        result.runningServices = controller.registeredUserServices(result.snapshot.identity.serviceIdentifiers());
        result.caskToken = HomebrewInspector::matchingCaskToken(application.name, inspector.installedCaskTokens());
        return result;
    };
    environment_.executor->runDetached(
        TaskPriority::userInitiated, std::move(work),
        whileAlive([this, url = application->url, completion = std::move(completion)](AnalysisResult result) {
            applyAnalysis(url, std::move(result), completion);
        }));
}

// Both exits call endFlow to match the beginFlow in analyzeSelected. The completion runs just for
// a published result.
void AppModel::applyAnalysis(const FileURL& analysedURL, AnalysisResult result,
                             const std::function<void()>& completion) {
    // The selection may change while the work runs. If A is analysed and the user moves to B, A's
    // result is dropped here instead of appearing under B.
    const bool stillShown = selectedApplicationID() == analysedURL &&
                            (selectedSection() == Section::applications || selectedSection() == Section::bulk);
    if (!stillShown) {
        endFlow();
        return;
    }
    // Built before the snapshot is moved out on the next line.
    const std::string status = analysisStatus(result.snapshot);
    snapshot.set(std::move(result.snapshot));
    runningBackgroundServiceIDs.set(std::move(result.runningServices));
    homebrewCaskToken.set(std::move(result.caskToken));
    endFlow();
    setStatus(status);
    // Runs last so that it can read the new snapshot and replace the status text, as the review
    // and bulk completions do.
    if (completion) completion();
}

std::string AppModel::analysisStatus(const AnalysisSnapshot& snapshot) {
    if (snapshot.findings.empty()) return "No related files found.";
    return "Found " +
           countLabel(static_cast<std::int64_t>(snapshot.findings.size()), "explained match", "explained matches") +
           ". Nothing is selected automatically.";
}

// Has no wording for zero findings, because its callers use it just after something was ticked.
std::string AppModel::preselectedStatus(const AnalysisSnapshot& snapshot) {
    return "Found " +
           countLabel(static_cast<std::int64_t>(snapshot.findings.size()), "explained match", "explained matches") +
           ". The recommended ones are ticked for your review.";
}

// Replaces the selection instead of adding to it. Without a snapshot, or while the application
// runs, the present ticks stay as they are.
template <typename Rule>
void AppModel::selectFindingsWhere(Rule rule) {
    if (!snapshot() || snapshot()->isApplicationRunning) return;
    std::set<std::string> chosen;
    for (const auto& finding : snapshot()->findings) {
        if (rule(finding)) chosen.insert(finding.id);
    }
    selectedFindingIDs.set(std::move(chosen));
}

// bulkRecommendedSelection applies the same three conditions to a bulk pass; change both together.
void AppModel::selectRecommended() {
    selectFindingsWhere([](const FileFinding& finding) {
        return finding.confidence == FindingConfidence::safeToRemove && !finding.isProtectedLocation &&
               !finding.requiresAdministrator();
    });
}

void AppModel::selectLikelySafe() {
    selectFindingsWhere([](const FileFinding& finding) {
        return finding.confidence == FindingConfidence::probablyLeftover && !finding.isProtectedLocation &&
               !finding.requiresAdministrator();
    });
}

// Unlike the two rules above, this one also ticks findings that require an administrator.
void AppModel::selectAllRemovable() {
    selectFindingsWhere([](const FileFinding& finding) {
        return finding.confidence != FindingConfidence::inUse && !finding.isProtectedLocation;
    });
}

// Follows snapshot order and skips ticked IDs that the snapshot doesn't contain.
std::vector<FileFinding> AppModel::selectedFindings() const {
    std::vector<FileFinding> selected;
    if (!snapshot()) return selected;
    for (const auto& finding : snapshot()->findings) {
        if (selectedFindingIDs().contains(finding.id)) selected.push_back(finding);
    }
    return selected;
}

void AppModel::toggleFinding(const std::string& findingID) {
    selectedFindingIDs.modify([&findingID](std::set<std::string>& selected) {
        // erase returns 0 when the ID wasn't ticked, and then it is added.
        if (selected.erase(findingID) == 0) selected.insert(findingID);
    });
}

void AppModel::clearFindingSelection() { selectedFindingIDs.set({}); }

}  // namespace corvanta
