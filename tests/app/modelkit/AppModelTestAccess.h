#pragma once

#include <type_traits>
#include <utility>

#include "app/model/AppModel.h"
#include "app/model/Published.h"

namespace corvanta {

// The tests' one way past the model's methods, for arranging a state that no method leads to
// quickly: writes a published field (announcing, as the model's own writes do) and reaches the
// model's private plain state. Only tests include this header; views and dialogs cannot write
// model state.
struct AppModelTestAccess {
    template <typename T>
    static void set(Published<T>& field, std::type_identity_t<T> value) {
        field.set(std::move(value));
    }
    template <typename T>
    static void set(SharedPublished<T>& field, std::type_identity_t<T> value) {
        field.set(std::move(value));
    }
    template <typename T>
    static void setIfChanged(Published<T>& field, std::type_identity_t<T> value) {
        field.setIfChanged(std::move(value));
    }
    template <typename T, typename Change>
    static void modify(Published<T>& field, Change&& change) {
        field.modify(std::forward<Change>(change));
    }

    // The model's services, for arranging and reading what they hold.
    static const SentinelSharedStore& sentinelSharedStore(AppModel& model) { return model.sentinelSharedStore_; }
    static const LeftoverCheckStore& leftoverCheckStore(AppModel& model) { return model.leftoverCheckStore_; }
    // Hands the record to the history as a removal does; the model shows it once the executor has
    // run the history's worker.
    static void appendToHistory(AppModel& model, UninstallRecord record) {
        model.appendToHistory(std::move(record), [](bool) {});
    }
    static void storeFollowUp(AppModel& model, const std::string& recordID, AnalysisSnapshot followUp) {
        model.storeFollowUp(recordID, std::move(followUp));
    }
    static bool historyRecordUnsaved(const AppModel& model, const std::string& id) {
        return model.historyRecordUnsaved(id);
    }

    // The model's plain state.
    static auto& selfMovedApps(AppModel& model) { return model.selfMovedApps; }
    static auto& recentlyOfferedBundleIDs(AppModel& model) { return model.recentlyOfferedBundleIDs; }
    static auto& trashSentinel(AppModel& model) { return model.trashSentinel; }
    static auto& leftoverCheckTask(AppModel& model) { return model.leftoverCheckTask; }
    static auto& leftoverCheckWaitingForDiscovery(AppModel& model) { return model.leftoverCheckWaitingForDiscovery; }
    static auto& leftoverCheckRunning(AppModel& model) { return model.leftoverCheckRunning; }
    static auto& leftoverCheckRegistrationFailed(AppModel& model) { return model.leftoverCheckRegistrationFailed; }
    static auto& hasDiscoveredApplications(AppModel& model) { return model.hasDiscoveredApplications; }
    static auto& onRemovalComplete(AppModel& model) { return model.onRemovalComplete; }
    static auto& scheduledFollowUpTasks(AppModel& model) { return model.scheduledFollowUpTasks; }
    static auto& retryableFindings(AppModel& model) { return model.retryableFindings; }
    static auto& lastRemovalSnapshot(AppModel& model) { return model.lastRemovalSnapshot; }
    static auto& resetPriorSelection(AppModel& model) { return model.resetPriorSelection; }
    // The rows the open put-back dialog acts on; none while it is closed.
    static std::vector<LeftoverRow> pendingPutBackRows(const AppModel& model) {
        const auto* rows = model.putBackConfirmation_.captured();
        return rows ? *rows : std::vector<LeftoverRow>{};
    }
    static void openPutBack(AppModel& model, std::vector<LeftoverRow> rows) {
        model.putBackConfirmation_.open(std::move(rows));
    }
    // Opens the delete dialog on `rows` without the plan requestDelete() reads from the disk.
    static void openDelete(AppModel& model, std::vector<LeftoverRow> rows) {
        std::string message = model.composeDeleteConfirmationMessage(rows);
        model.deleteConfirmation_.open({std::move(rows), std::move(message)});
    }
    static auto& pendingForceEmptyRows(AppModel& model) { return model.pendingForceEmptyRows; }
    static auto& neutralizedBackgroundItemLabels(AppModel& model) { return model.neutralizedBackgroundItemLabels; }
    static auto& fullDiskAccessAtLaunch(AppModel& model) { return model.fullDiskAccessAtLaunch; }
    static auto& helperProbeInFlight(AppModel& model) { return model.helperProbeInFlight; }
};

}  // namespace corvanta
