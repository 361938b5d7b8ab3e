// Shaped like a view or dialog: reads the model and calls its methods, then tries to write the
// model's state in each way there is, and to reach a service that changes something.
// `CheckModelWriteAccess.cmake` compiles it: reading must compile, and each function named
// `write…` must fail, for want of access or because what it reaches is read-only.
#include <set>
#include <string>

#include "app/model/AppModel.h"

namespace corvanta {

void readAndAsk(AppModel& model) {
    if (model.isWorking() || model.leftovers().kind != LeftoversScanState::Kind::notScanned) return;
    if (!model.rowsToDelete().empty()) model.selectSection(AppModel::Section::leftovers);
    if (model.historyRecords().empty() && model.isOpen(ModalLayer::settings)) model.clearHistory();
}

void writePublishedWithSet(AppModel& model) { model.pendingTrashConfirmation.set(false); }

void writePublishedWithSetIfChanged(AppModel& model) { model.showingSettings.setIfChanged(true); }

void writePublishedWithModify(AppModel& model) {
    model.selectedFindingIDs.modify([](std::set<std::string>& ticked) { ticked.clear(); });
}

void writeSharedPublished(AppModel& model) { model.leftovers.set(LeftoversScanState::notScanned()); }

void writePlainField(AppModel& model) { model.pendingForceEmptyRows.clear(); }

void writeTheHistoryRecords(AppModel& model) { model.historyRecords().clear(); }

void writeThroughTheEnvironment(AppModel& model) { (void)model.environment().defaults->setBool("key", true); }

void writeThroughAMover(AppModel& model) { (void)model.elevatedMover().moveToTrash({}); }

void writeThroughTheHelperLifecycle(AppModel& model) { (void)model.helperManager().registerService(); }

void writeThroughALoginItem(AppModel& model) { (void)model.sentinelAgentManager().unregisterService(); }

void writeThroughARemovalRunner(AppModel& model) { (void)model.removalRunner(); }

}  // namespace corvanta
