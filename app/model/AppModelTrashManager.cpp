/*
 * Lists what lies in the Trash, returns chosen items to where they came from, and reports on and
 * clears the uninstall history. The history supplies the original locations, both for the scan and
 * for putting items back. A put back goes from request to confirmation, through the helper's
 * preparation if needed, to detached work, and ends with a new scan so the list matches the disk.
 * Scans and put backs copy what they need before leaving the model, and their results are applied
 * in a completion.
 */
#include <unistd.h>

#include "app/model/AppModel.h"
#include "kit/background-items/BackgroundServiceRestorer.h"
#include "kit/trash/LeftoverRowText.h"
#include "kit/trash/LeftoversScanner.h"

namespace corvanta {
namespace {

// A count of 1 gives "1 item will be returned to the folder it came from"; 3 gives "3 items" and
// "folders they".
std::string putBackSentence(std::size_t count) {
    const bool one = count == 1;
    return std::to_string(count) + (one ? " item" : " items") + " will be returned to the " +
           (one ? "folder it" : "folders they") +
           " came from. If a file with the same name is already there, the restored copy is kept alongside it and "
           "nothing is overwritten. Nothing is deleted.";
}

// The helper hands root-owned items of the home Trash back to the user; answers the names it did.
AppTrashMutator::Reclaim reclaimThroughHelper(
    std::function<std::optional<std::vector<CVMoveResult>>(const std::vector<std::string>&)> call) {
    return [call = std::move(call)](const std::vector<std::string>& names) {
        std::set<std::string> reclaimed;
        // A missing callable and a call without an answer end the same way: an empty set, meaning
        // nothing was reclaimed.
        const auto results = call ? call(names) : std::nullopt;
        if (!results) return reclaimed;
        for (const CVMoveResult& result : *results) {
            if (result.succeeded) reclaimed.insert(result.sourcePath);
        }
        return reclaimed;
    };
}

std::set<std::string> restoredPaths(const std::vector<NamedRestoreOutcome>& outcomes) {
    std::set<std::string> restored;
    for (const auto& [name, outcome] : outcomes) {
        // Outcomes without a restored path are skipped, and the rest are standardized so that they
        // share one spelling when matched against the history.
        if (const auto path = outcome.restoredPath()) restored.insert(paths::standardized(*path));
    }
    return restored;
}

}  // namespace

HistoryOriginMap AppModel::historyPutBackOrigins() const {
    HistoryOriginMap origins;
    // Newest record first, and an entry is never replaced: the newest removal wins a reused name.
    for (const UninstallRecord& record : historyRecords()) {
        for (const TrashOperation& operation : record.operations) {
            // A failed move, or one without a known place in the Trash, has nothing that could be
            // put back.
            if (!operation.succeeded || !operation.trashedURL) continue;
            // The key is the name the item got in the Trash, not its original name, because that
            // is what a scan of the Trash finds. try_emplace leaves an existing key alone, so the
            // result depends on historyRecords being ordered newest first.
            origins.try_emplace(operation.trashedURL->lastPathComponent(),
                                HistoryPutBackOrigin{operation.originalURL.path, record.createdAt});
        }
    }
    return origins;
}

void AppModel::scanLeftovers() {
    beginFlow();
    setStatus("Checking your Trash…");
    // Origins, time and home are read here, before the work is detached. The roots are captured as
    // a callable and looked up inside the work.
    auto work = [origins = historyPutBackOrigins(), roots = environment_.trashRoots, now = environment_.now(),
                 home = environment_.homeFolder, user = environment_.user] {
        return LeftoversScanner::scan(origins, roots(), now, home, Calendar::current(), user);
    };
    environment_.executor->runDetached(TaskPriority::userInitiated, std::move(work),
                                       whileAlive([this](LeftoversScanState state) {
                                           leftovers.set(std::move(state));
                                           endFlow();
                                           // The user may have moved to another section during the
                                           // scan; the result is stored regardless, but the status
                                           // line is left to the section now open.
                                           if (selectedSection() == Section::leftovers) showLeftoversStatus();
                                       }));
}

void AppModel::showLeftoversStatus() {
    const LeftoversScanState& state = leftovers();
    switch (state.kind) {
        // Before the first scan there is nothing to report, so the current status stays.
        case LeftoversScanState::Kind::notScanned: return;
        case LeftoversScanState::Kind::accessDenied:
            setStatus("Full Disk Access is needed to read your Trash.");
            return;
        case LeftoversScanState::Kind::scanned:
            if (state.result.isEmpty()) {
                setStatus("Your Trash is empty.");
                return;
            }
            setStatus(countLabel(static_cast<std::int64_t>(state.result.totalTrashItems()), "item") +
                        " in your Trash, " + std::to_string(state.result.rootOwnedCount()) + " system-owned.");
            return;
    }
}

void AppModel::showHistoryStatus() {
    const auto count = historyRecords().size();
    if (count == 0) {
        // An empty list can also mean that the history file failed to load, which must not be
        // presented as having no uninstalls.
        const bool unread = historyState_.foundUnreadableFile || historyState_.couldNotReadFile;
        setStatus(unread ? "The uninstall history couldn't be read." : "No uninstalls recorded yet.");
        return;
    }
    setStatus(countLabel(static_cast<std::int64_t>(count), "uninstall") + " recorded.");
}

void AppModel::requestClearHistory() {
    // With no records there is nothing to clear, so no dialog opens.
    if (historyRecords().empty()) return;
    clearHistoryConfirmation_.open({});
}

void AppModel::cancelClearHistory() { clearHistoryConfirmation_.cancel(); }

void AppModel::confirmClearHistory() {
    // Clears just when a confirmation is open; taking it uses it up, so a repeated confirm does
    // nothing.
    if (clearHistoryConfirmation_.take()) clearHistory();
}

void AppModel::requestPutBack(const std::vector<LeftoverRow>& rows) {
    std::vector<LeftoverRow> known;
    for (const LeftoverRow& row : rows) {
        // Rows without a known origin cannot be returned anywhere. They are dropped before the
        // dialog opens, so its count covers just the rows that will be tried.
        if (row.originalLocation) known.push_back(row);
    }
    if (known.empty()) return;
    putBackConfirmation_.open(std::move(known));
}

std::string AppModel::putBackConfirmationMessage() const {
    const auto* rows = putBackConfirmation_.captured();
    // Counts the captured rows, not the current selection, and falls back to 0 when no dialog is
    // open.
    return putBackSentence(rows ? rows->size() : 0);
}

void AppModel::confirmPutBack() {
    // The rows the dialog was opened for, once.
    if (auto rows = putBackConfirmation_.take()) executePutBack(std::move(*rows));
}

void AppModel::cancelPutBack() { putBackConfirmation_.cancel(); }

void AppModel::executePutBack(std::vector<LeftoverRow> rows) {
    // Raised here and lowered in the completion of putBackWithHelper, which both branches below
    // lead to. A new early return would have to undo it along with beginFlow.
    ++runningConfirmedActions_;
    beginFlow();
    setStatus("Putting selected items back…");
    // Looked up once and passed along, so the check for the helper and the put back itself work
    // with the same roots.
    const auto roots = environment_.trashRoots();
    // Without the helper the put back still runs: its root-owned rows come back as failures.
    if (!AppTrashMutator::needsPrivilegedStep(rows, roots, environment_.trash.helperTrash))
        return putBackWithHelper(std::move(rows), roots, false);
    ensureHelperReadyForTrashAction(false, whileAlive([this, rows = std::move(rows), roots](bool helperReady) mutable {
        putBackWithHelper(std::move(rows), roots, helperReady);
    }));
}

void AppModel::putBackWithHelper(std::vector<LeftoverRow> rows, const std::vector<TrashLocator::Root>& roots,
                                 bool helperReady) {
    const auto& helperTrash = environment_.trash.helperTrash;
    AppTrashMutator::Reclaim reclaim;
    // Left empty when the helper is not ready; putBack receives it either way.
    if (helperReady) reclaim = reclaimThroughHelper(environment_.trash.reclaimTrashItems);
    // The work owns copies of the rows, origins and settings, so it does not read the model while
    // it runs detached.
    auto work = [rows = std::move(rows), origins = historyPutBackOrigins(), records = sharedHistoryRecords(),
                 reclaim = std::move(reclaim), roots, helperTrash, runner = environment_.commandRunner,
                 home = environment_.homeFolder] {
        // Files come back first, because the restorer reads the launch agents' definitions from
        // disk and needs to know which paths were restored.
        auto outcomes = AppTrashMutator::putBack(rows, origins, reclaim, roots, helperTrash);
        // Launch agents whose definitions came back are turned on again; failures go unreported.
        BackgroundServiceRestorer(*runner, ::getuid(), FileURL::directory(home),
                                  &BackgroundServiceRestorer::readPlistFromDisk)
            .restoreJobs(*records, restoredPaths(outcomes));
        return outcomes;
    };
    environment_.executor->runDetached(TaskPriority::userInitiated, std::move(work),
                                       whileAlive([this](std::vector<NamedRestoreOutcome> outcomes) {
                                           // Worked out before the outcomes are moved into the
                                           // result below.
                                           const bool applicationCameBack =
                                               BulkRestoreSummary::restoredAnApplication(outcomes);
                                           --runningConfirmedActions_;
                                           putBackResult.set(PutBackResult{std::move(outcomes)});
                                           endFlow();
                                           // The Trash has changed, so it is scanned again, after
                                           // this flow has ended because the scan begins its own.
                                           // The application list is reloaded just when an
                                           // application was among the restored items.
                                           scanLeftovers();
                                           if (applicationCameBack) loadApplications();
                                       }));
}

}  // namespace corvanta
