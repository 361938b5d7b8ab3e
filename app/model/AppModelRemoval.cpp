/*
 * Carries out a confirmed removal, from the dialog to the published outcome. The confirmation
 * captures findings, snapshot and cask token; `runRemoval` starts the flow and `performRemoval`
 * sorts the findings into refused, ordinary and protected ones. Ordinary files go through the
 * removal runner first, then protected ones through the helper or the administrator prompt, both
 * detached from the model, and a journal notes the moves when one could be started. After a
 * settling delay the post-removal snapshot completes the record, which goes to the history before
 * `finishRemoval` publishes the result. The counters and the flow begun in `runRemoval` end in
 * `finishRemoval`, so the callbacks between them have to be passed along to the end.
 */
#include <algorithm>
#include <map>

#include "app/model/AppModel.h"
#include "app/model/ApplicationBundleURL.h"
#include "app/model/SelfMoveRing.h"
#include "kit/analysis/ChangedSinceAnalysis.h"
#include "kit/removal/AlreadyInTrash.h"
#include "kit/trash/LeftoverRowText.h"
#include "kit/removal/RemovalTrashRefresh.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

constexpr const char* receiptsNeedSetupSentence = "Finish password-free setup (Settings) to remove installer receipts.";
constexpr const char* pausedServiceNote =
    "A related background service was paused; review Login Items in System Settings for any persistent "
    "registration.";

std::vector<FileURL> urlsOf(const std::vector<FileFinding>& findings) {
    std::vector<FileURL> urls;
    for (const auto& finding : findings) urls.push_back(finding.url);
    return urls;
}

// False for an empty list. The answer decides both the pause sentence in the dialog and whether
// the runner is told that the application itself goes.
bool containsApplication(const std::vector<FileFinding>& findings) {
    return std::ranges::any_of(findings,
                               [](const FileFinding& finding) { return finding.kind == FindingKind::application; });
}

// Items the helper could not be reached for go once more through the administrator prompt; its
// answers take the helper's places.
void retryUnreachableThroughPrompt(std::vector<TrashOperation>& operations, AdminRequiredRemoving& prompt,
                                   const AdminRequiredRemoving::BatchStarted& started) {
    std::vector<FileURL> unreachable;
    for (const auto& operation : operations) {
        // Other failures stay as they are: a helper that was reached and refused an item is not
        // overruled by the prompt.
        if (operation.failureReason == RemovalFailureReason::helperUnreachable)
            unreachable.push_back(operation.originalURL);
    }
    // Returning here keeps the prompt from being called with nothing to move.
    if (unreachable.empty()) return;
    // Keyed by original URL, so each answer lands in its operation's old position. With A moved
    // and B and C unreachable, the prompt gets B and C; if it answers for B alone, B is replaced
    // and C keeps its helper failure.
    std::map<FileURL, TrashOperation> answers;
    for (auto& answer : prompt.moveToTrash(unreachable, started))
        answers.insert_or_assign(answer.originalURL, std::move(answer));
    for (auto& operation : operations) {
        // Copied rather than moved out of the map, so two operations with the same URL would both
        // get the full answer.
        if (auto answer = answers.find(operation.originalURL); answer != answers.end()) operation = answer->second;
    }
}

// Receipts have no route through the prompt. Without password-free setup each one becomes a failed
// operation with nothing attempted, so it appears in the outcome and `finishRemoval` keeps it
// among the retryable findings.
std::vector<TrashOperation> receiptsRefused(const std::vector<FileFinding>& receipts) {
    std::vector<TrashOperation> operations;
    for (const auto& receipt : receipts) {
        operations.push_back(TrashOperation{.id = makeUuidString(),
                                            .originalURL = receipt.url,
                                            .trashedURL = std::nullopt,
                                            .succeeded = false,
                                            .errorDescription = receiptsNeedSetupSentence,
                                            .failureReason = RemovalFailureReason::needsAdministrator});
    }
    return operations;
}

// The movers for protected items and the readiness sampled just before they run; held by the
// detached work that calls them, which may wait on a password prompt or the helper.
struct ProtectedMoves {
    // Shared ownership keeps the movers alive for as long as the detached work runs, even if the
    // model goes first.
    std::shared_ptr<AdminRequiredRemoving> elevated;
    std::shared_ptr<AdminRequiredRemoving> helper;
    std::shared_ptr<AdminRequiredRemoving> receipt;
    // Stays false until the ordinary moves are done and readiness is sampled. `filesMoved` and
    // `run` both read it, so it must not change between the two, or the journal would name other
    // files than the batch handles.
    bool passwordFreeReady = false;
    std::vector<FileFinding> others;
    std::vector<FileFinding> receipts;

    bool empty() const { return others.empty() && receipts.empty(); }

    // Every file the batch may move, the receipt helper's own ones too.
    std::vector<FileURL> filesMoved() const {
        std::vector<FileURL> files = urlsOf(others);
        // A ready receipt helper is asked which files it would move for these receipts; otherwise
        // the receipt URLs stand for themselves.
        const auto receiptFiles = passwordFreeReady ? receipt->filesMoved(urlsOf(receipts)) : urlsOf(receipts);
        files.insert(files.end(), receiptFiles.begin(), receiptFiles.end());
        return files;
    }

    // `started` learns each process the batch is handed to.
    std::vector<TrashOperation> run(const AdminRequiredRemoving::BatchStarted& started) const {
        std::vector<TrashOperation> operations;
        if (!others.empty()) {
            // One mover takes the whole group. The elevated one is also the fallback for items the
            // helper could not be reached for, so it is needed even when setup is ready.
            AdminRequiredRemoving& mover = passwordFreeReady ? *helper : *elevated;
            operations = mover.moveToTrash(urlsOf(others), started);
            retryUnreachableThroughPrompt(operations, *elevated, started);
        }
        if (!receipts.empty()) {
            auto receiptOperations = passwordFreeReady ? receipt->moveToTrash(urlsOf(receipts)) : receiptsRefused(receipts);
            operations.insert(operations.end(), receiptOperations.begin(), receiptOperations.end());
        }
        return operations;
    }
};

// A removal's transaction so far and the journal of its moves (none when it could not be written).
struct JournalledTransaction {
    // Later steps append to this same transaction, first the protected moves and then the
    // refusals, before a record is made from it.
    RemovalRunner::Transaction transaction;
    // May be null, so every use has to check it; the removal goes on without a journal.
    std::shared_ptr<RemovalJournal> journal;
};

std::optional<std::string> backgroundNote(const UninstallRecord& record) {
    if (!record.backgroundServiceOperations) return std::nullopt;
    // Both flags must hold for the same operation: a service that was paused but not registered,
    // or registered but not paused, brings no note.
    const bool pausedRegistered = std::ranges::any_of(*record.backgroundServiceOperations, [](const auto& operation) {
        return operation.wasRegistered && operation.paused;
    });
    return pausedRegistered ? std::optional<std::string>(pausedServiceNote) : std::nullopt;
}

bool bundleMoved(const UninstallRecord& record, const FileURL& appURL) {
    // A bundle whose move failed does not count, so `finishRemoval` schedules no follow-up for it.
    return std::ranges::any_of(record.operations, [&](const TrashOperation& operation) {
        return operation.originalURL == appURL && operation.succeeded;
    });
}

}  // namespace

std::string AppModel::trashConfirmationMessage() const {
    // While the dialog is open its captured text is returned, so a change of selection behind it
    // cannot make the words differ from what will be removed.
    if (const auto* open = trashConfirmation_.captured()) return open->message;
    return composeTrashConfirmationMessage(selectedFindings());
}

// The pause sentence appears only when an application is among the findings, as support files
// alone pause nothing here.
std::string AppModel::composeTrashConfirmationMessage(const std::vector<FileFinding>& findings) const {
    std::string pause;
    if (containsApplication(findings)) {
        const auto running = static_cast<std::int64_t>(runningBackgroundServiceIDs().size());
        const auto related =
            static_cast<std::int64_t>(snapshot() ? snapshot()->identity.serviceIdentifiers().size() : 0);
        // Services known to be running take precedence and give a definite number. With 0 running
        // and 4 identifiers in the snapshot, the text says "up to" 4, since they are merely
        // related; with no snapshot or no identifiers it says nothing about pausing.
        if (running > 0) {
            pause = " Corvanta will first pause " + countLabel(running, "running background item") +
                    ", then move support files before the application bundle.";
        } else if (related > 0) {
            pause = " Corvanta will first pause up to " + countLabel(related, "related background item") +
                    ", then move support files before the application bundle.";
        }
    }
    return countLabel(static_cast<std::int64_t>(findings.size()), "item") + " will be moved to the macOS Trash." +
           pause + " Corvanta never permanently deletes them. Protected items may require separate review.";
}

// Follows the same rule as the message: the captured findings while the dialog is open, the live
// selection otherwise. `selectionAdminCount` counts on it, so the advisory matches the items the
// dialog lists.
std::vector<FileFinding> AppModel::trashConfirmationFindings() const {
    const auto* open = trashConfirmation_.captured();
    return open ? open->target.findings : selectedFindings();
}

void AppModel::requestTrashConfirmation() {
    auto findings = selectedFindings();
    // Without a snapshot there is nothing to record the removal against, and an empty selection
    // opens no dialog.
    if (!snapshot() || findings.empty()) return;
    helperSetupError.set(std::nullopt);
    samplePendingHelperReadiness();
    // Composed before the findings are moved into the target below; afterwards the list could no
    // longer be counted.
    std::string message = composeTrashConfirmationMessage(findings);
    // From here on the dialog owns its own copies of findings, snapshot, cask token and bulk
    // application, and `confirmTrash` works from these rather than from the current selection.
    trashConfirmation_.open(TrashConfirmation{
        RemovalTarget{std::move(findings), *snapshot(), homebrewCaskToken(), bulkAppUnderReview()}, std::move(message)});
}

void AppModel::cancelTrashConfirmation() {
    // The selection stays as it is.
    trashConfirmation_.cancel();
    helperSetupError.set(std::nullopt);
}

void AppModel::confirmTrash() {
    auto confirmed = trashConfirmation_.take();
    // Nothing is removed unless a confirmation was captured.
    if (!confirmed) return;
    auto& target = confirmed->target;
    samplePendingHelperReadiness();
    if (target.bulkApp && bulkQueue()) {
        // The pass's step the dialog opened for keeps what it confirmed, whichever step is shown now.
        std::set<std::string> confirmedIDs;
        for (const auto& finding : target.findings) confirmedIDs.insert(finding.id);
        // Replaces the whole selection stored for that application with the confirmed IDs.
        bulkQueue.modify([&](std::optional<BulkQueue>& queue) { queue->perAppSelection[*target.bulkApp] = confirmedIDs; });
        // Must be set before the removal starts: `finishRemoval` takes it out and calls it once,
        // after the outcome is published.
        onRemovalComplete = whileAlive([this, removedApp = *target.bulkApp] { bulkConfirmedAndAdvance(removedApp); });
    }
    // Moves the parts out of the target, so the bulk step above has to read the findings first.
    runRemoval(std::move(target.findings), std::move(target.snapshot), std::move(target.caskToken),
               {"Moving selected items to Trash…", {}});
}

void AppModel::executeRemoval(std::vector<FileFinding> findings, AnalysisSnapshot preRemovalSnapshot,
                              std::string statusVerb) {
    // No dialog captured a cask token on this path, so the one known now is used.
    runRemoval(std::move(findings), std::move(preRemovalSnapshot), homebrewCaskToken(), {std::move(statusVerb), {}});
}

void AppModel::runRemoval(std::vector<FileFinding> findings, AnalysisSnapshot preRemovalSnapshot,
                          std::optional<std::string> caskToken, StatusLine status) {
    // Results of an earlier removal are cleared first, so they cannot be taken for this one's
    // while it runs.
    removalOutcome.set(std::nullopt);
    homebrewReconcileOffer.set(std::nullopt);
    homebrewReconcileResult.set(std::nullopt);
    // Both counters and the flow are undone in `finishRemoval`. A path through `performRemoval`
    // that never called `then` would leave the model looking busy.
    ++runningRemovals_;
    ++runningConfirmedActions_;
    beginFlow();
    statusLine.set(std::move(status));
    environment_.executor->post(whileAlive([this, findings = std::move(findings), pre = std::move(preRemovalSnapshot),
                                            caskToken = std::move(caskToken)] {
        performRemoval(findings, pre,
                       whileAlive([this, findings, pre, caskToken](UninstallRecord record,
                                                                   std::shared_ptr<RemovalJournal> journal) {
                           // The record reaches the history before the outcome is published.
                           appendToHistory(record, whileAlive([this, record, findings, pre, caskToken,
                                                               journal](bool saved) {
                                               // Kept, and locked, until a later save writes the record;
                                               // if none does, the next start records these moves from it.
                                               if (journal) keepJournalUntilSaved(journal);
                                               // The journal matters only when the save failed:
                                               // with a journal the record waits for the history
                                               // file, without one the removal has no recovery
                                               // record at all.
                                               const RecoveryRecord recovery =
                                                   saved     ? RecoveryRecord::saved
                                                   : journal ? RecoveryRecord::waitingForHistoryFile
                                                             : RecoveryRecord::notKept;
                                               finishRemoval(record, recovery, findings, pre, caskToken);
                                           }));
                       }));
    }));
}

void AppModel::performRemoval(std::vector<FileFinding> findings, AnalysisSnapshot preRemovalSnapshot,
                              std::function<void(UninstallRecord, std::shared_ptr<RemovalJournal>)> then) {
    // The moves join the self moves read at start, which the file then holds whole.
    if (awaitingSentinelState_) {
        // Queued with its own copies and started again from the top once the state is there, so
        // the checks below judge the files as they are then. Nothing has been moved or recorded at
        // this point.
        awaitingSentinelState_->push_back(whileAlive([this, findings, pre = preRemovalSnapshot, then] {
            performRemoval(findings, pre, then);
        }));
        return;
    }
    // Files that changed since the analysis come back as finished refusals and reach no mover.
    auto checked = ChangedSinceAnalysis::partition(findings);
    // A bundle already in the Trash is uninstalled all the same: its services are paused.
    const bool applicationWillBeRemoved = containsApplication(checked.unchanged);
    // Collected before `checked.unchanged` is moved from below. Files refused as changed are not
    // in it, so they stay listed in the filtered snapshot of a target that is no application
    // bundle.
    std::set<FileURL> submittedURLs;
    for (const auto& finding : checked.unchanged) submittedURLs.insert(finding.url);
    // Whatever lies in a Trash folder already stays there under its name, whichever mover would take
    // it, so that the record that put it there still puts it back.
    auto placed =
        AlreadyInTrash::partition(std::move(checked.unchanged), removalRunner_.trashService.userTrashFolders());
    // Gathers the results that need no mover; they join the transaction after all the moves.
    auto refused = std::move(checked.refused);
    refused.insert(refused.end(), placed.leftInTrash.begin(), placed.leftInTrash.end());

    // Recorded before anything moves, so that no watcher offers a review of our own moves.
    selfMovedApps =
        SelfMoveRing::appending(std::move(selfMovedApps), placed.elsewhere, environment_.now(), selfMoveRingCap);
    (void)sentinelSharedStore_.replaceSelfMoves(selfMovedApps);

    // Split by who may move them: items that need no administrator go to the runner, receipts to
    // their own mover, and other protected items to the helper or the prompt.
    std::vector<FileFinding> ordinary;
    ProtectedMoves protectedMoves{elevatedMover_, helperMover_, receiptMover_, false, {}, {}};
    for (auto& finding : placed.elsewhere) {
        if (!finding.requiresAdministrator())
            ordinary.push_back(std::move(finding));
        else if (finding.kind == FindingKind::installerReceipt)
            protectedMoves.receipts.push_back(std::move(finding));
        else
            protectedMoves.others.push_back(std::move(finding));
    }
    // The journal names the record this removal becomes, so that recovery never adds it twice.
    const std::string recordID = makeUuidString();
    // The journal is written off the main thread, as it syncs to disk before each move. The
    // runner's services use the command runner; the work keeps it alive.
    auto runRemoval = [runner = removalRunner_, commands = environment_.commandRunner, ordinary = std::move(ordinary),
                       identity = preRemovalSnapshot.identity, applicationWillBeRemoved, recordID,
                       folder = paths::deletingLastPathComponent(historyFileURL().path),
                       pre = preRemovalSnapshot, startedAt = environment_.now()] {
        auto journal = RemovalJournal::start(folder, recordID, pre, startedAt);
        TrashService::MoveObserver observer;
        // Without a journal the observer stays empty and the files are moved all the same. With
        // one, the intent is written before a move and its result after, so an interruption in
        // between leaves a trace of the file concerned.
        if (journal) {
            observer.willMove = [journal](const FileURL& url) { journal->recordIntent(url); };
            observer.finished = [journal](const TrashOperation& operation) { journal->recordMove(operation); };
        }
        return JournalledTransaction{runner.perform(ordinary, identity, applicationWillBeRemoved, observer), journal};
    };

    // The common end of both routes, with or without protected items. It runs once, as it moves
    // its captures on into the delayed call.
    auto settleThenRecord = [this, refused = std::move(refused), pre = std::move(preRemovalSnapshot),
                             submittedURLs = std::move(submittedURLs), recordID,
                             then = std::move(then)](JournalledTransaction removal) mutable {
        auto& transaction = removal.transaction;
        // Added before the delay, so refusals are in the record and count as failures or successes
        // like any other operation.
        transaction.trashOperations.insert(transaction.trashOperations.end(), refused.begin(), refused.end());
        setStatus("Waiting briefly for background activity, then rescanning…");
        environment_.executor->postAfter(
            std::chrono::nanoseconds(settleNanoseconds_),
            whileAlive([this, removal = std::move(removal), pre = std::move(pre),
                        submittedURLs = std::move(submittedURLs), recordID, then = std::move(then)] {
                // Shared by the two ways of getting a post-removal snapshot below; the reanalysis
                // may answer later, so it holds everything the record needs.
                auto record = [this, removal, pre, recordID, then](AnalysisSnapshot post) {
                    auto made = RemovalRunner::makeRecord(removal.transaction, pre, std::move(post), environment_.now());
                    // Replaces the record's own ID with the one the journal was started under;
                    // without this the two could not be matched.
                    made.id = recordID;
                    then(std::move(made), removal.journal);
                };
                // An application is analyzed afresh, which shows what is really left. Other
                // targets have no bundle to analyze, so their old findings are filtered instead.
                if (countsAsApplicationBundle(pre.appURL)) {
                    reanalyze(pre.identity, pre.appURL, whileAlive(std::move(record)));
                } else {
                    record(filteredPostRemovalSnapshot(pre, submittedURLs, environment_.now()));
                }
            }));
    };

    // Password prompts and helper calls wait off the main thread.
    auto afterRunner = [this, protectedMoves = std::move(protectedMoves),
                        settleThenRecord = std::move(settleThenRecord)](JournalledTransaction removal) mutable {
        // With nothing protected there is no readiness to sample and no second detached step.
        if (protectedMoves.empty()) return settleThenRecord(std::move(removal));
        // Sampled again because the dialog's sample may be old by now: setup can have changed
        // while the dialog was open or the ordinary files were moving.
        samplePendingHelperReadiness();
        protectedMoves.passwordFreeReady = pendingPasswordFreeReady();
        std::vector<FileURL> protectedURLs;
        // Other items first, then receipts, the same order in which `ProtectedMoves::run` handles
        // them.
        for (const auto* group : {&protectedMoves.others, &protectedMoves.receipts}) {
            for (const auto& url : urlsOf(*group)) protectedURLs.push_back(url);
        }
        auto& orderedURLs = removal.transaction.orderedURLs;
        orderedURLs.insert(orderedURLs.end(), protectedURLs.begin(), protectedURLs.end());
        // A second reference for the detached work, since `removal` itself moves into the
        // completion below and still needs its journal there.
        auto journal = removal.journal;
        environment_.executor->runDetached(
            TaskPriority::userInitiated,
            [protectedMoves = std::move(protectedMoves), journal = std::move(journal)] {
                // The helper or the prompt picks the names in the Trash: recovery finds these by
                // identity. The prompt outlives this process: recovery waits while it runs.
                AdminRequiredRemoving::BatchStarted started;
                if (journal) {
                    // Recorded before the batch runs. The movers report results only when they
                    // return, so a batch cut short would otherwise leave no word of which files
                    // were involved.
                    const std::size_t batch = journal->recordBatch(protectedMoves.filesMoved());
                    started = [journal, batch](const ProcessStamp& runner) { journal->recordRunner(batch, runner); };
                }
                auto operations = protectedMoves.run(started);
                if (journal) {
                    for (const auto& operation : operations) journal->recordMove(operation);
                }
                return operations;
            },
            whileAlive([removal = std::move(removal), settleThenRecord = std::move(settleThenRecord)](
                           std::vector<TrashOperation> moved) mutable {
                // Appended behind the runner's operations, matching the order in which the URLs
                // were added.
                auto& operations = removal.transaction.trashOperations;
                operations.insert(operations.end(), moved.begin(), moved.end());
                settleThenRecord(std::move(removal));
            }));
    };
    environment_.executor->runDetached(TaskPriority::userInitiated, std::move(runRemoval),
                                       whileAlive(std::move(afterRunner)));
}

bool AppModel::showsAnalysisOf(const FileURL& appURL) const {
    if (countsAsApplicationBundle(appURL)) {
        // The selected application alone is not enough: in another section its analysis is not on
        // view, so a finished removal must not replace the snapshot there.
        return selectedApplicationID() == appURL &&
               (selectedSection() == Section::applications || selectedSection() == Section::bulk);
    }
    // Targets that are no application bundle have no entry in the application selection, so the
    // snapshot itself tells what is shown.
    return snapshot() && snapshot()->appURL == appURL;
}

void AppModel::finishRemoval(const UninstallRecord& record, RecoveryRecord recovery, const std::vector<FileFinding>& findings,
                             const AnalysisSnapshot& preRemovalSnapshot, const std::optional<std::string>& caskToken) {
    // Undone whether the moves succeeded or failed, and whichever application is shown by now.
    --runningRemovals_;
    --runningConfirmedActions_;
    // Another application may have been chosen meanwhile: the rescan belongs to this one only.
    if (showsAnalysisOf(preRemovalSnapshot.appURL)) {
        snapshot.set(record.postRemovalSnapshot);
        selectedFindingIDs.set({});
        runningBackgroundServiceIDs.set({});
        homebrewCaskToken.set(std::nullopt);
    }
    removeMovedOrphans(record.operations);
    // Uses the token passed along since the removal began, as the model's own may have been
    // cleared just above or belong to another application.
    const auto offeredToken = homebrewReconcileToken(preRemovalSnapshot.appURL, record.operations, caskToken);
    endFlow();

    RemovalOutcome outcome{record.operations, backgroundNote(record), recovery, record.id};
    // Taken before the outcome is moved into the model on the next line.
    const std::string summary = outcome.summary();
    removalOutcome.set(std::move(outcome));
    setStatus(summary);
    // No offer is made while a bulk pass is under way.
    if (offeredToken && !bulkQueue()) {
        homebrewReconcileOffer.set(HomebrewReconcileOffer{*offeredToken, preRemovalSnapshot.identity.name});
    }

    std::set<FileURL> failedURLs;
    for (const auto& operation : record.operations) {
        if (!operation.succeeded) failedURLs.insert(operation.originalURL);
    }
    // Rebuilt from the original findings, so a retry has the full finding and not just its URL. Of
    // 5 findings with 2 failed operations, those 2 are kept along with the snapshot; when all
    // succeed, both are empty.
    retryableFindings.clear();
    std::ranges::copy_if(findings, std::back_inserter(retryableFindings),
                         [&](const FileFinding& finding) { return failedURLs.contains(finding.url); });
    lastRemovalSnapshot = retryableFindings.empty() ? std::nullopt : std::optional(preRemovalSnapshot);

    loadApplications();
    // Leftovers are scanned again only if they had been scanned before and something did reach the
    // Trash; a bulk pass does not rescan after each application.
    if (!bulkQueue() && RemovalTrashRefresh::movedItemsToTrash(record.operations) &&
        leftovers().kind != LeftoversScanState::Kind::notScanned) {
        scanLeftovers();
    }

    // Taken out and cleared before the call, so that a completion which starts another removal can
    // set a new one without it being wiped afterwards.
    auto completion = std::move(onRemovalComplete);
    onRemovalComplete = nullptr;
    if (completion) completion();

    // A follow-up needs an application bundle that was really moved; removing support files alone
    // schedules none.
    if (countsAsApplicationBundle(preRemovalSnapshot.appURL) && bundleMoved(record, preRemovalSnapshot.appURL)) {
        scheduleFollowUp(record.id, preRemovalSnapshot);
    }
}

// What went to the Trash is no orphan any more; groups left empty go with it.
void AppModel::removeMovedOrphans(const std::vector<TrashOperation>& operations) {
    std::set<FileURL> moved;
    for (const auto& operation : operations) {
        if (operation.succeeded) moved.insert(operation.originalURL);
    }
    const auto wasMoved = [&](const FileFinding& finding) { return moved.contains(finding.url); };
    // Looked up first, so the observable groups are modified only when one of them loses a
    // finding.
    const bool touchesGroups = std::ranges::any_of(
        orphanGroups(), [&](const OrphanGroup& group) { return std::ranges::any_of(group.findings, wasMoved); });
    if (!touchesGroups) return;
    orphanGroups.modify([&](std::vector<OrphanGroup>& groups) {
        for (auto& group : groups) std::erase_if(group.findings, wasMoved);
        // Runs after the findings are erased, so a group whose last finding has just gone is
        // dropped too.
        std::erase_if(groups, [](const OrphanGroup& group) { return group.findings.empty(); });
    });
    const auto& groups = orphanGroups();
    // The selection is cleared if its group is gone; a group that merely shrank stays selected.
    if (selectedOrphanID() &&
        std::ranges::none_of(groups, [&](const OrphanGroup& group) { return group.id() == *selectedOrphanID(); })) {
        selectedOrphanID.set(std::nullopt);
    }
}

void AppModel::scheduleFollowUp(const std::string& recordID, const AnalysisSnapshot& preRemovalSnapshot) {
    // Stays unfilled until the follow-up reports that it is done.
    auto handle = makeTaskHandle<Done>();
    environment_.executor->postAfter(std::chrono::nanoseconds(followUpNanoseconds_),
                                     [this, alive = std::weak_ptr<const int>(lifetime_), handle, recordID,
                                      identity = preRemovalSnapshot.identity, appURL = preRemovalSnapshot.appURL] {
                                         // The callback holds the model's lifetime weakly, so a
                                         // pending follow-up does not prolong it; if the model is
                                         // gone, `this` must not be touched.
                                         if (!alive.lock()) return;
                                         runPostRemovalFollowUp(recordID, identity, appURL,
                                                                [handle] { *handle = Done{}; });
                                     });
    // Dropping the oldest handle leaves its follow-up running.
    if (scheduledFollowUpTasks.size() >= followUpHandleCap)
        scheduledFollowUpTasks.erase(scheduledFollowUpTasks.begin());
    // The erase above runs at the cap, not past it, so the list never grows beyond
    // `followUpHandleCap` handles.
    scheduledFollowUpTasks.push_back(std::move(handle));
}

// Makes a snapshot without looking at the disk: it gets a new ID and time, keeps the identity, and
// drops the findings whose URLs are in the set. Findings A, B and C with B in the set leave A and
// C, in that order.
AnalysisSnapshot AppModel::filteredPostRemovalSnapshot(const AnalysisSnapshot& pre,
                                                       const std::set<FileURL>& removedURLs, Date now) {
    AnalysisSnapshot post{.id = makeUuidString(),
                          .createdAt = now,
                          .appURL = pre.appURL,
                          .identity = pre.identity,
                          .isApplicationRunning = false,
                          .findings = {}};
    std::ranges::copy_if(pre.findings, std::back_inserter(post.findings),
                         [&](const FileFinding& finding) { return !removedURLs.contains(finding.url); });
    return post;
}

}  // namespace corvanta
