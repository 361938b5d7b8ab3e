/*
 * Scans for files of applications that are no longer installed and for developer build files, and
 * shows either as a snapshot built from loose findings. Each scan begins a flow, clears the
 * previous analysis, runs detached on copied inputs and ends the flow in its apply method. An
 * orphan scan first waits for the application discovery. Results go to the screen only while their
 * own section is still selected.
 */
#include "app/model/AppModel.h"
#include "kit/trash/LeftoverRowText.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

// Appended to the orphan status sentences; each note begins with two blanks.
std::string backgroundItemNote(const BackgroundItemStoreStatus& status) {
    // A fully parsed store adds nothing to the sentence; the other two outcomes tell the user that
    // the result may be missing something.
    if (std::holds_alternative<BackgroundItemStoreStatus::Parsed>(status.value)) return {};
    if (std::holds_alternative<BackgroundItemStoreStatus::Degraded>(status.value)) {
        return "  The macOS background-item scan was incomplete.";
    }
    return "  macOS background-item records were unavailable.";
}

// Findings without a single application behind them get a snapshot of their own, with a fresh id
// and only the name filled in on the identity.
AnalysisSnapshot pseudoSnapshot(const std::string& name, FileURL appURL, std::vector<FileFinding> findings, Date now) {
    AnalysisSnapshot snapshot;
    snapshot.id = makeUuidString();
    snapshot.createdAt = now;
    snapshot.appURL = std::move(appURL);
    snapshot.identity.name = name;
    snapshot.findings = std::move(findings);
    return snapshot;
}

}  // namespace

void AppModel::scanOrphans() {
    if (!hasDiscoveredApplications) {
        // One waiting scan, however often it is asked for; the discovery ends its flow.
        if (!orphanScanWaitingForDiscovery) beginFlow();
        orphanScanWaitingForDiscovery = true;
        return;
    }
    beginFlow();
    setStatus("Checking for files left behind by apps that aren't installed…");
    clearAnalysisForScan();
    environment_.executor->post(whileAlive([this, removed = removedIdentities()] {
        // The removed identities were taken when the scan was asked for, the installed list and
        // labels are read now. The scan holds copies of all three, so the detached work does not
        // touch the model.
        auto scan = [installed = applications(), removed, labels = neutralizedBackgroundItemLabels,
                     override = orphanScanOverride_, scanner = environment_.orphanScanner] {
            if (override) return override(installed, removed, labels);
            return scanner.scan(installed, removed, labels);
        };
        environment_.executor->runDetached(TaskPriority::userInitiated, std::move(scan),
                                           whileAlive([this](OrphanScanResult result) { applyOrphanScan(result); }));
    }));
}

void AppModel::clearAnalysisForScan() {
    selectedFindingIDs.set({});
    runningBackgroundServiceIDs.set({});
    homebrewCaskToken.set(std::nullopt);
    homebrewReconcileOffer.set(std::nullopt);
    homebrewReconcileResult.set(std::nullopt);
    resetConfirmation_.cancel();
}

std::vector<AppIdentity> AppModel::removedIdentities() const {
    std::vector<AppIdentity> identities;
    // One identity per record, in the history's order; an application removed twice appears twice.
    for (const auto& record : historyRecords()) identities.push_back(record.identity);
    return identities;
}

void AppModel::applyOrphanScan(const OrphanScanResult& result) {
    orphanGroups.set(result.groups);
    selectedOrphanID.set(std::nullopt);
    endFlow();
    orphanBackgroundItemNote = backgroundItemNote(result.backgroundItemStoreStatus);
    // The groups and the note are stored in any case. If the user has moved to another section,
    // its snapshot and status line are left alone.
    if (selectedSection() == Section::orphans) showOrphanResults();
}

void AppModel::showOrphanResults() {
    std::vector<FileFinding> findings;
    for (const auto& group : orphanGroups()) findings.insert(findings.end(), group.findings.begin(), group.findings.end());
    selectedFindingIDs.set({});
    if (findings.empty()) {
        // Clearing the snapshot keeps the findings of an earlier scan from staying on show under
        // this message.
        snapshot.set(std::nullopt);
        setStatus("No possible orphans found." + orphanBackgroundItemNote);
        return;
    }
    // Both counts are taken before findings is moved into the snapshot below.
    const auto findingCount = static_cast<std::int64_t>(findings.size());
    const auto groupCount = static_cast<std::int64_t>(orphanGroups().size());
    snapshot.set(pseudoSnapshot("Possible Orphans", FileURL::directory("/"), std::move(findings), environment_.now()));
    // The verb follows the number of groups, not of findings: 5 findings in 1 group give "isn't",
    // 5 findings in 2 groups give "aren't".
    setStatus("Found " + countLabel(findingCount, "possible orphan") + " from " + countLabel(groupCount, "app") +
                " that " + (groupCount == 1 ? "isn't" : "aren't") +
                " installed.  None are marked Safe to Remove." + orphanBackgroundItemNote);
}

void AppModel::openPossibleOrphansFromLeftoverCheck() {
    if (holdsHandoffs()) {
        // There is one slot, so this request replaces a hand-off queued earlier.
        queuedHandoff_ = QueuedHandoff{QueuedHandoff::Kind::possibleOrphans, {}, {}};
        return;
    }
    // A bulk queue is given up together with its selection before the section changes.
    if (bulkQueue()) {
        bulkQueue.set(std::nullopt);
        bulkSelectedAppIDs.set({});
    }
    selectedSection.set(Section::orphans);
    scanOrphans();
}

void AppModel::scanDevArtifacts() {
    if (!showDeveloperFiles()) return;
    selectedSection.set(Section::developer);
    beginFlow();
    setStatus("Scanning developer build artifacts you can reclaim…");
    clearAnalysisForScan();
    const FileURL home = FileURL::directory(environment_.homeFolder);
    environment_.executor->post(whileAlive([this, home] {
        environment_.executor->runDetached(
            TaskPriority::userInitiated, [inspector = environment_.devArtifactInspector, home] { return inspector.scan(home); },
            whileAlive([this](std::vector<FileFinding> findings) { applyDeveloperScan(std::move(findings)); }));
    }));
}

void AppModel::applyDeveloperScan(std::vector<FileFinding> findings) {
    endFlow();
    // Unlike the orphan groups, these findings are not kept when the user has left the section.
    // The flow is ended before this return, so it closes either way.
    if (selectedSection() != Section::developer) return;
    const auto count = static_cast<std::int64_t>(findings.size());
    snapshot.set(developerSnapshot(findings, environment_.now()));
    setStatus(count > 0 ? "Found " + countLabel(count, "group") +
                                " of developer build files. All are held at Review; nothing is selected automatically."
                        : "No developer build artifacts found.");
}

AnalysisSnapshot AppModel::developerSnapshot(const std::vector<FileFinding>& findings, Date now) {
    return pseudoSnapshot("Developer Files", FileURL::directory("/Applications/.Corvanta-DeveloperFiles"), findings, now);
}

}  // namespace corvanta
