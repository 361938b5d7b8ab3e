/*
 * Permanently deletes rows from the Trash after confirmation. requestDelete captures the rows,
 * confirmDelete takes them once, and executeDelete prepares the privileged helper if needed before
 * deleteWithHelper runs the deletion as detached work. finishDelete publishes the report and keeps
 * user-locked rows, which requestForceEmpty and confirmForceEmpty can send through the same path
 * with force set.
 */
#include <algorithm>

#include "app/model/AppModel.h"

namespace corvanta {
namespace {

// The sentences add up. For 5 items with 1 root-owned in the home Trash and 2 on another drive,
// the text gives the total of 5, then the helper sentence for 1, then says that 2 will stay in
// their drive's Trash.
std::string deleteSentences(std::size_t count, int homeRootOwned, int otherDriveRootOwned) {
    std::string text = count == 1 ? "This item will be permanently removed from your Trash and cannot be recovered."
                                  : std::to_string(count) +
                                        " items will be permanently removed from your Trash and cannot be recovered.";
    if (homeRootOwned == 1) {
        text += " 1 of them is system-owned; Corvanta can remove it without a password once its one-time helper is "
                "set up.";
    } else if (homeRootOwned > 1) {
        text += " " + std::to_string(homeRootOwned) +
                " of them are system-owned; Corvanta can remove them without a password once its one-time helper is "
                "set up.";
    }
    if (otherDriveRootOwned == 1) {
        text += " 1 system-owned item on another drive can't be removed here and will stay in that drive's Trash.";
    } else if (otherDriveRootOwned > 1) {
        text += " " + std::to_string(otherDriveRootOwned) +
                " system-owned items on another drive can't be removed here and will stay in that drive's Trash.";
    }
    return text;
}

// The helper deletes root-owned items of the home Trash; answers per name, a later answer winning.
AppTrashMutator::PrivilegedDelete deleteThroughHelper(
    std::function<std::optional<std::vector<CVMoveResult>>(const std::vector<std::string>&, bool)> call, bool force) {
    return [call = std::move(call), force](const std::vector<std::string>& names) {
        std::map<std::string, AppTrashMutator::RootDeleteOutcome> answers;
        // A missing call or one without results gives an empty map: no name has an answer, which
        // differs from an answer that reports failure.
        const auto results = call ? call(names, force) : std::nullopt;
        if (!results) return answers;
        for (const CVMoveResult& result : *results) {
            answers[result.sourcePath] = {result.succeeded,
                                          result.succeeded ? std::nullopt : result.errorMessage};
        }
        return answers;
    };
}

}  // namespace

// Rows and message are captured together, so the dialog describes exactly the rows that
// confirmDelete will pass on, even if the list changes meanwhile.
void AppModel::requestDelete(const std::vector<LeftoverRow>& rows) {
    if (rows.empty()) return;
    deletePreview.set(AppTrashMutator::deleteConfirmation(rows, environment_.trashRoots()));
    deletePhraseInput.set("");
    deleteConfirmation_.open({rows, composeDeleteConfirmationMessage(rows)});
}

// Root-owned rows outside the home Trash are found by subtraction: 3 root-owned rows with 1 in the
// home Trash leave 2 on other drives.
std::string AppModel::composeDeleteConfirmationMessage(const std::vector<LeftoverRow>& rows) const {
    const auto roots = environment_.trashRoots();
    int homeRootOwned = 0;
    int rootOwned = 0;
    for (const LeftoverRow& row : rows) {
        if (!row.isRootOwned) continue;
        ++rootOwned;
        if (AppTrashMutator::isInHomeTrash(row, roots)) ++homeRootOwned;
    }
    return deleteSentences(rows.size(), homeRootOwned, rootOwned - homeRootOwned);
}

std::string AppModel::deleteConfirmationMessage() const {
    const auto* open = deleteConfirmation_.captured();
    return open ? open->message : composeDeleteConfirmationMessage({});
}

// Returns a reference, so the empty case needs a static vector that outlives the call. Otherwise
// it points into the open confirmation; copy the rows if they must outlast it.
const std::vector<LeftoverRow>& AppModel::rowsToDelete() const {
    static const std::vector<LeftoverRow> none;
    const auto* open = deleteConfirmation_.captured();
    return open ? open->rows : none;
}

void AppModel::dismissDeleteConfirmation() {
    deleteConfirmation_.cancel();
    deletePreview.set(std::nullopt);
    deletePhraseInput.set("");
}

void AppModel::confirmDelete() {
    // The typed phrase is the dialog's to check; without a plan there is nothing to confirm.
    if (!deletePreview()) return;
    // Taking the confirmation hands over its rows and lets a second confirm find nothing to run.
    auto open = deleteConfirmation_.take();
    if (!open) return;
    deletePreview.set(std::nullopt);
    deletePhraseInput.set("");
    executeDelete(std::move(open->rows), false);
}

void AppModel::requestForceEmpty() {
    if (pendingForceEmptyRows.empty()) return;
    // Only the result is cleared. dismissDeleteResult would also empty the pending rows, which are
    // needed on the next line.
    deleteResult.set(std::nullopt);
    forceEmptyConfirmation_.open(pendingForceEmptyRows);
}

const std::vector<LeftoverRow>& AppModel::rowsToForceEmpty() const {
    const auto* open = forceEmptyConfirmation_.captured();
    return open ? *open : pendingForceEmptyRows;
}

void AppModel::dismissDeleteResult() {
    deleteResult.set(std::nullopt);
    pendingForceEmptyRows.clear();
}

void AppModel::confirmForceEmpty() {
    // The locked rows the dialog was opened for, once.
    auto rows = forceEmptyConfirmation_.take();
    if (!rows) return;
    // The captured rows are already held locally, so clearing the pending list doesn't affect
    // them.
    pendingForceEmptyRows.clear();
    if (!rows->empty()) executeDelete(std::move(*rows), true);
}

// The raised counter makes holdsHandoffs true, so review requests wait until finishDelete lowers
// it again. Each path from here must therefore reach finishDelete.
void AppModel::executeDelete(std::vector<LeftoverRow> rows, bool force) {
    ++runningConfirmedActions_;
    beginFlow();
    setStatus(force ? "Force removing locked items…" : "Deleting selected items…");
    // Read once and passed along, so the check for a privileged step and the deletion itself use
    // the same roots.
    const auto roots = environment_.trashRoots();
    // Only the current helper may delete for good; without it those rows are kept and reported.
    if (!AppTrashMutator::needsPrivilegedStep(rows, roots, environment_.trash.helperTrash))
        return deleteWithHelper(std::move(rows), force, roots, false);
    // The lambda is mutable so that the captured rows can be moved on instead of copied.
    ensureHelperReadyForTrashAction(true, whileAlive([this, rows = std::move(rows), force, roots](bool helperReady) mutable {
        deleteWithHelper(std::move(rows), force, roots, helperReady);
    }));
}

// helperReady is false both when no privileged step is needed and when the helper couldn't be made
// ready. In either case deleteRootOwned stays an empty function.
void AppModel::deleteWithHelper(std::vector<LeftoverRow> rows, bool force,
                                const std::vector<TrashLocator::Root>& roots, bool helperReady) {
    const auto& helperTrash = environment_.trash.helperTrash;
    AppTrashMutator::PrivilegedDelete deleteRootOwned;
    if (helperReady) deleteRootOwned = deleteThroughHelper(environment_.trash.deleteTrashItems, force);
    // The work copies the rows, because the callback below still needs them for finishDelete.
    auto work = [rows, force, deleteRootOwned = std::move(deleteRootOwned), roots, helperTrash] {
        return AppTrashMutator::deleteItems(rows, force, deleteRootOwned, roots, helperTrash);
    };
    environment_.executor->runDetached(
        TaskPriority::userInitiated, std::move(work),
        whileAlive([this, rows = std::move(rows), force](DeleteReport report) { finishDelete(rows, force, std::move(report)); }));
}

void AppModel::finishDelete(const std::vector<LeftoverRow>& rows, bool force, DeleteReport report) {
    --runningConfirmedActions_;
    // Rebuilt from this report alone. After a forced run it stays empty, so force isn't offered
    // again for the same rows.
    pendingForceEmptyRows.clear();
    if (!force) {
        const auto locked = report.userLockedPaths();
        for (const LeftoverRow& row : rows) {
            if (std::find(locked.begin(), locked.end(), row.path) != locked.end()) pendingForceEmptyRows.push_back(row);
        }
    }
    // The second value is the number of rows requested, not the number deleted.
    deleteResult.set(DeleteResult{std::move(report), static_cast<int>(rows.size())});
    endFlow();
    scanLeftovers();
}

// The pending rows are kept, so requestForceEmpty can open the dialog again.
void AppModel::cancelForceEmpty() { forceEmptyConfirmation_.cancel(); }

}  // namespace corvanta
