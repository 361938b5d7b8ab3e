#include "app/model/AppModel.h"

#include <unistd.h>

#include "kit/leftover-check/LeftoverCheckPreference.h"
#include "kit/removal/JournalRecovery.h"
#include "platform/foundation/AbandonedFiles.h"
#include "platform/foundation/FreedMemory.h"
#include "shared/AgentPreference.h"

namespace corvanta {
namespace {

AppModel* sharedModel = nullptr;

// How often a journal waiting on a running administrator prompt is judged again.
constexpr std::chrono::seconds journalRecheckInterval{30};

}  // namespace

AppModel::AppModel(Dependencies dependencies, ModelEnvironment environment)
    : environment_(std::move(environment)),
      sentinelSharedStore_(std::move(dependencies.sentinelSharedStore)),
      leftoverCheckJob_(std::move(dependencies.leftoverCheckJob)),
      leftoverCheckStore_(std::move(dependencies.leftoverCheckStore)),
      leftoverCheckNotifier_(std::move(dependencies.leftoverCheckNotifier)),
      leftoverCheckScanOverride_(std::move(dependencies.leftoverCheckScan)),
      orphanScanOverride_(std::move(dependencies.orphanScan)),
      history_(std::make_unique<HistoryWorker>(
          environment_.executor, dependencies.historyURL.value_or(HistoryStore::defaultHistoryURL()),
          dependencies.historyLockWait,
          [this](HistoryWorker::State state, int failuresInARow) { applyHistoryState(std::move(state), failuresInARow); })),
      backgroundServiceController_(*environment_.commandRunner),
      homebrewInspector_(*environment_.commandRunner, environment_.brewPaths),
      removalRunner_(std::move(dependencies.removalRunner)),
      elevatedMover_(std::move(dependencies.elevatedMover)),
      helperMover_(std::move(dependencies.helperMover)),
      receiptMover_(std::move(dependencies.receiptMover)),
      helperManager_(std::move(dependencies.helperManager)),
      sentinelAgentManager_(std::move(dependencies.sentinelAgentManager)),
      settleNanoseconds_(dependencies.settleNanoseconds),
      followUpNanoseconds_(dependencies.followUpNanoseconds),
      followUpRescanOverride_(std::move(dependencies.followUpRescan)) {
    sharedModel = this;

    loadSentinelState();
    removeAbandonedWrites();
    recoverRemovalJournals();
    // A review held back by an open confirmation or a running removal waits for the change that
    // ends the hold.
    cancellables.push_back(objectWillChange_.subscribe(whileAlive([this] { presentQueuedHandoffWhenFree(); })));

    loadApplications();

    startTrashSentinel();

    if (environment_.volumeEvents) {
        cancellables.push_back(environment_.volumeEvents->subscribe(whileAlive([this] { volumesChanged(); })));
    }
}

AppModel::~AppModel() {
    if (sharedModel == this) sharedModel = nullptr;
}

AppModel* AppModel::shared() { return sharedModel; }

Subscription AppModel::observeWillChange(std::function<void()> observer) {
    return objectWillChange_.subscribe(std::move(observer));
}

bool AppModel::readSwitch(const char* key) const { return environment_.defaults->boolForKey(key); }

bool AppModel::readAgentSwitch() const { return AgentPreference::isEnabled(*environment_.defaults); }

bool AppModel::readLeftoverCheckSwitch() const { return LeftoverCheckPreference::isEnabled(*environment_.defaults); }

void AppModel::beginFlow() {
    ++runningFlows_;
    isWorking.set(true);
}

void AppModel::endFlow() {
    if (runningFlows_ > 0) --runningFlows_;
    isWorking.set(runningFlows_ > 0);
}

// Removals cut short by a killed process left their journals: each becomes an ordinary record of
// what reached the Trash, read off the main thread. At start, after a volume came or went, and a
// while after a journal was found waiting on the administrator prompt of a killed run.
void AppModel::recoverRemovalJournals() {
    const std::string folder = paths::deletingLastPathComponent(historyFileURL().path);
    if (!JournalRecovery::anyLeft(folder)) return;
    JournalRecovery::Sources sources;
    sources.trashFolders = [trashRoots = environment_.trashRoots] {
        std::vector<std::string> paths;
        if (trashRoots) {
            for (auto& root : trashRoots()) paths.push_back(std::move(root.path));
        }
        return paths;
    };
    sources.mountTable = environment_.mountTable;
    environment_.executor->runDetached(
        TaskPriority::utility,
        [folder, sources = std::move(sources)] {
            auto outcome = JournalRecovery::recover(folder, sources);
            // What reading a long journal took is free now; the history's save takes it next.
            returnFreedMemory();
            return outcome;
        },
        whileAlive([this](JournalRecovery::Outcome outcome) {
            // The record may be in the history already, from before the process died or from an
            // earlier recovery of the same journal: it grows by what was judged since.
            auto recorded = std::make_shared<std::atomic<bool>>(true);
            for (auto& each : outcome.recovered) mergeIntoHistory(std::move(each), recorded);
            // What was left unread is read once these are recorded, as long as each pass gets on.
            if (outcome.moreToRead) {
                history_->submit([](HistoryStore&) { return true; }, {}, whileAlive([this, recorded](bool) {
                                     if (*recorded) recoverRemovalJournals();
                                 }));
            }
            if (!outcome.awaitsRunningBatch || journalRecheckScheduled_) return;
            journalRecheckScheduled_ = true;
            environment_.executor->postAfter(journalRecheckInterval, whileAlive([this] {
                journalRecheckScheduled_ = false;
                recoverRemovalJournals();
            }));
        }));
}

// What killed writes left beside the history: hidden journals, their rewrites and the history's
// temporary files. On the history's worker, where none of this model's own saves is under way; a
// live writer holds its file locked.
void AppModel::removeAbandonedWrites() {
    history_->submit([folder = paths::deletingLastPathComponent(historyFileURL().path),
                      historyName = paths::lastPathComponent(historyFileURL().path)](HistoryStore&) {
        (void)removeAbandonedFiles(folder, [&historyName](std::string_view name) {
            return RemovalJournal::isHiddenWriteName(name) || isAtomicWriteTemporaryName(name, historyName);
        });
        return true;
    });
}

void AppModel::keepJournalUntilSaved(std::shared_ptr<RemovalJournal> journal) {
    if (historyRecordUnsaved(journal->recordID())) {
        unsavedJournals_.push_back(std::move(journal));
        return;
    }
    journal->finish();
}

void AppModel::finishJournalsOfSavedRecords() {
    std::erase_if(unsavedJournals_, [this](const std::shared_ptr<RemovalJournal>& journal) {
        if (historyRecordUnsaved(journal->recordID())) return false;
        journal->finish();
        return true;
    });
}

void AppModel::volumesChanged() {
    // An item on a volume that was away may be judged now.
    recoverRemovalJournals();
    if (isWorking() || leftovers().kind == LeftoversScanState::Kind::notScanned) return;
    scanLeftovers();
}

void AppModel::showStatus(const std::string& text) { setStatus(text); }

void AppModel::setStatus(std::string message, std::vector<std::string> names) {
    statusLine.set({std::move(message), std::move(names)});
}

}  // namespace corvanta
