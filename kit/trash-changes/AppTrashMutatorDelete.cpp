/*
 * Deletes Trash rows for good and answers what is asked beforehand: what the confirmation shows
 * and whether a privileged step is needed. A delete passes over the rows twice, first to gather
 * the names for the helper and ask about them in a single call, then to give each row its outcome
 * from those answers or from a direct deletion. Both passes and the earlier question use the same
 * test, so with the same roots and helper Trash they agree on which rows go to the helper.
 */
#include "kit/trash-changes/AppTrashMutator.h"

#include "kit/trash-changes/ConfirmationPolicy.h"
#include "kit/trash-changes/DeletePlanner.h"
#include "kit/trash-changes/FSMutator.h"

namespace corvanta {
namespace {

std::vector<std::string> pathsOf(const std::vector<TrashLocator::Root>& roots) {
    std::vector<std::string> paths;
    for (const auto& root : roots) paths.push_back(root.path);
    return paths;
}

DeleteCandidate candidateFor(const LeftoverRow& row) {
    DeleteCandidate candidate;
    candidate.path = row.path.str();
    candidate.resolvedPath = row.path.str();
    candidate.isDirectory = row.isDirectory;
    candidate.sizeBytes = row.sizeBytes;
    return candidate;
}

// An unknown, zero or negative size is reported as 0 bytes.
std::int64_t reportedBytes(const LeftoverRow& row) { return row.sizeBytes && *row.sizeBytes >= 1 ? *row.sizeBytes : 0; }

ItemOutcome privilegedOutcome(const LeftoverRow& row,
                              const std::map<std::string, AppTrashMutator::RootDeleteOutcome>& answers) {
    const auto answer = answers.find(row.name.str());
    // A name without an answer counts as blocked, not as failed. This also covers the case where
    // no privileged function was passed, since the map is then empty.
    if (answer == answers.end()) return ItemOutcome::blocked(row.path.str(), BlockerKind::systemImmutable());
    if (answer->second.deleted) return ItemOutcome::deleted(row.path.str(), reportedBytes(row));
    return ItemOutcome::failed(row.path.str(), 0, answer->second.message.value_or("The item could not be removed."));
}

}  // namespace

AppTrashMutator::DeletePreview AppTrashMutator::deleteConfirmation(const std::vector<LeftoverRow>& rows,
                                                                   const std::vector<TrashLocator::Root>& roots) {
    std::vector<DeleteCandidate> candidates;
    for (const auto& row : rows) candidates.push_back(candidateFor(row));
    const DeletePlan plan = DeletePlanner::plan(candidates, pathsOf(roots), DeleteMode::deleteSelection);
    const ConfirmationRequest request =
        ConfirmationPolicy::request(plan, BlockerSummary{}, ConfirmationScope::trashManagerSelection);
    // Count and bytes come from the request built on the plan, not from adding up the rows, and an
    // absent phrase becomes an empty string.
    return {request.admittedCount, request.totalAdmittedBytes, request.requiresTypedPhrase, request.phrase.value_or("")};
}

bool AppTrashMutator::isInHomeTrash(const LeftoverRow& row, const std::vector<TrashLocator::Root>& roots) {
    const auto root = TrashLocator::root(row.path.str(), roots);
    // A path that lies in none of the roots has no root and counts as outside the home Trash.
    return root && root->isHome;
}

bool AppTrashMutator::isForHelper(const LeftoverRow& row, const std::vector<TrashLocator::Root>& roots,
                                  const std::optional<std::string>& helperTrash) {
    if (!row.isRootOwned || !helperTrash) return false;
    const auto root = TrashLocator::root(row.path.str(), roots);
    // The folder has to match as well as the home flag, because the helper is given bare names. A
    // root-owned "old.log" from another drive's Trash, passed by name, would mean the "old.log" in
    // the helper's own folder.
    return root && root->isHome && root->path == *helperTrash;
}

bool AppTrashMutator::needsPrivilegedStep(const std::vector<LeftoverRow>& rows,
                                          const std::vector<TrashLocator::Root>& roots,
                                          const std::optional<std::string>& helperTrash) {
    for (const auto& row : rows) {
        if (isForHelper(row, roots, helperTrash)) return true;
    }
    return false;
}

DeleteReport AppTrashMutator::deleteItems(const std::vector<LeftoverRow>& rows, bool force,
                                          const PrivilegedDelete& deleteRootOwned,
                                          const std::vector<TrashLocator::Root>& roots,
                                          const std::optional<std::string>& helperTrash) {
    const std::vector<std::string> trashPaths = pathsOf(roots);
    std::vector<std::string> helperNames;
    for (const auto& row : rows) {
        if (isForHelper(row, roots, helperTrash)) helperNames.push_back(row.name.str());
    }
    std::map<std::string, RootDeleteOutcome> answers;
    // All names go in one call, made before the loop below reads the answers. No names or an empty
    // function means no call.
    if (!helperNames.empty() && deleteRootOwned) answers = deleteRootOwned(helperNames);

    DeleteReport report{DeleteMode::deleteSelection, false, {}, true};
    for (const auto& row : rows) {
        // The order of the tests decides. With no helper Trash, a root-owned row in the home Trash
        // falls to the second branch and is blocked, while one on another drive falls to the third
        // and fails with a sentence. Rows not owned by root reach the last branch, the one place
        // where force has an effect.
        if (isForHelper(row, roots, helperTrash))
            report.outcomes.push_back(privilegedOutcome(row, answers));
        else if (row.isRootOwned && isInHomeTrash(row, roots))
            report.outcomes.push_back(ItemOutcome::blocked(row.path.str(), BlockerKind::systemImmutable()));
        else if (row.isRootOwned)
            report.outcomes.push_back(
                ItemOutcome::failed(row.path.str(), 0, "System-owned items on another drive can't be removed here."));
        else
            report.outcomes.push_back(
                FSMutator::deleteItem(row.path.str(), row.sizeBytes, trashPaths, {.force = force, .dryRun = false}));
    }
    return report;
}

}  // namespace corvanta
