#include <algorithm>

#include "app/model/AppModel.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {

void AppModel::applyHistoryState(HistoryWorker::State state, int failuresInARow) {
    objectWillChange_.announce();
    historyState_ = std::move(state);
    finishJournalsOfSavedRecords();
    showSavedRecordOnResultCard();
    if (failuresInARow >= HistoryWorker::failuresBeforeNotice && !historyRetryingShown_) {
        historyRetryingShown_ = true;
        setStatus(historyRetryingStatus);
    } else if (failuresInARow == 0 && historyRetryingShown_) {
        historyRetryingShown_ = false;
        setStatus(historyWrittenAgainStatus);
    }
}

// The removal card follows its record: once the file holds it, the card says so.
void AppModel::showSavedRecordOnResultCard() {
    const auto& outcome = removalOutcome();
    if (!outcome || outcome->record == RecoveryRecord::saved || historyRecordUnsaved(outcome->recordID)) return;
    const auto& records = historyRecords();
    if (std::ranges::none_of(records, [&](const UninstallRecord& record) { return record.id == outcome->recordID; }))
        return;
    removalOutcome.modify([](std::optional<RemovalOutcome>& shown) { shown->record = RecoveryRecord::saved; });
}

void AppModel::appendToHistory(UninstallRecord record, std::function<void(bool saved)> then) {
    const std::string id = record.id;
    // Once kept in memory the record is written by the next save that succeeds: a retry only saves.
    history_->submit([record = std::move(record)](HistoryStore& store) { return store.append(record); },
                     [](HistoryStore& store) { return store.saveUnsaved(); },
                     [this, id, then = std::move(then)](bool) { then(!historyRecordUnsaved(id)); });
}

void AppModel::mergeIntoHistory(JournalRecovery::Recovered recovered, std::shared_ptr<std::atomic<bool>> recorded) {
    // Merging again adds nothing twice: a retry merges the same record. The journal stays locked
    // until the file holds the record, and then drops what it delivered in the same job, so that
    // no deletion of the record comes between. Until it has dropped it, a deletion of the record
    // drops it first or waits (removeFromHistory).
    auto held = std::make_shared<JournalRecovery::Recovered>(std::move(recovered));
    history_->submit([held, recorded, undropped = journalsNotDropped_](HistoryStore& store) {
        // Dropped by a deletion of its record meanwhile: nothing is to come back.
        if (!held->journal) return true;
        if (std::ranges::find(*undropped, held) == undropped->end()) undropped->push_back(held);
        if (store.merge(held->record) && held->recorded()) {
            std::erase(*undropped, held);
            // Let go here, off the main thread, where the job itself goes.
            held->record = {};
            returnFreedMemory();
            return true;
        }
        *recorded = false;
        return false;
    });
}

void AppModel::storeFollowUp(const std::string& recordID, AnalysisSnapshot followUp) {
    // A record deleted meanwhile takes no follow-up and needs no retry.
    history_->submit([recordID, followUp = std::move(followUp)](HistoryStore& store) {
        return store.setFollowUp(recordID, followUp) ||
               std::ranges::none_of(store.records(), [&](const UninstallRecord& record) { return record.id == recordID; });
    });
}

void AppModel::deleteHistoryRecord(const std::string& id) { removeFromHistory({canonicalUuidString(id)}); }

void AppModel::clearHistory() {
    // What the user saw when confirming: a record that arrives before the file is written stays.
    std::set<std::string> shown;
    for (const auto& record : historyRecords()) shown.insert(record.id);
    if (!shown.empty()) removeFromHistory(std::move(shown));
}

void AppModel::removeFromHistory(std::set<std::string> ids) {
    history_->submit(
        [ids = std::move(ids), undropped = journalsNotDropped_](HistoryStore& store) {
            // A journal that still names what a record holds would bring it back when judged again.
            for (const auto& held : *undropped) {
                if (ids.contains(held->record.id) && !held->recorded()) return false;
            }
            std::erase_if(*undropped, [](const auto& held) { return !held->journal; });
            store.deleteRecords(ids);
            return std::ranges::none_of(store.records(),
                                        [&](const UninstallRecord& record) { return ids.contains(record.id); });
        },
        // The status line speaks of the history only while it is shown: a review may have replaced it since.
        {}, [this](bool) {
            if (selectedSection() == Section::history) showHistoryStatus();
        });
}

}  // namespace corvanta
