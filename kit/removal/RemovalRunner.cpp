/*
 * Carries a removal from the confirmed findings to the entry kept in the history. The findings are
 * first split into unchanged and refused; only the unchanged ones decide about pausing services
 * and go, sorted, to the Trash service, while the refusals join its results at the end. The
 * finished transaction and the snapshots around it are then copied into a record.
 */
#include "kit/removal/RemovalRunner.h"

#include <algorithm>

#include "kit/analysis/ChangedSinceAnalysis.h"
#include "kit/removal/RemovalPlan.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

std::vector<std::string> labelsToPause(const std::vector<FileFinding>& unchanged, const AppIdentity& identity,
                                       std::optional<bool> pauseServices) {
    const bool bundleGoesAhead = std::any_of(unchanged.begin(), unchanged.end(), [](const FileFinding& finding) {
        return finding.kind == FindingKind::application;
    });
    // An explicit true or false wins over the bundle check. Without one, an unchanged list that
    // has no application gives an empty label list, even if the application was among the refused
    // findings.
    if (pauseServices.value_or(bundleGoesAhead)) return identity.serviceIdentifiers();
    return {};
}

}  // namespace

RemovalRunner::Transaction RemovalRunner::perform(const std::vector<FileFinding>& findings, const AppIdentity& identity,
                                                  std::optional<bool> pauseServices,
                                                  const TrashService::MoveObserver& observer) const {
    auto partition = ChangedSinceAnalysis::partition(findings);

    Transaction transaction;
    // Has to run before the loop below, which moves partition.unchanged away, and so that the jobs
    // are paused before any of their files is moved.
    transaction.backgroundOperations = backgroundServiceController.pauseRegisteredUserServices(
        labelsToPause(partition.unchanged, identity, pauseServices));

    for (const FileFinding& finding : RemovalPlan::ordered(std::move(partition.unchanged)))
        transaction.orderedURLs.push_back(finding.url);
    transaction.trashOperations = trashService.moveToTrash(transaction.orderedURLs, observer);
    // Refusals have no entry in orderedURLs: 3 unchanged and 2 refused findings give 3 URLs but 5
    // operations, the first 3 matching the URLs by index.
    transaction.trashOperations.insert(transaction.trashOperations.end(),
                                       std::make_move_iterator(partition.refused.begin()),
                                       std::make_move_iterator(partition.refused.end()));
    return transaction;
}

UninstallRecord RemovalRunner::makeRecord(const Transaction& transaction, const AnalysisSnapshot& preRemovalSnapshot,
                                          const std::optional<AnalysisSnapshot>& postRemovalSnapshot, Date createdAt) {
    return UninstallRecord{.id = makeUuidString(),
                           .createdAt = createdAt,
                           .identity = preRemovalSnapshot.identity,
                           .preRemovalSnapshot = preRemovalSnapshot,
                           .operations = transaction.trashOperations,
                           .postRemovalSnapshot = postRemovalSnapshot,
                           .backgroundServiceOperations = transaction.backgroundOperations,
                           .followUpSnapshot = std::nullopt};
}

}  // namespace corvanta
