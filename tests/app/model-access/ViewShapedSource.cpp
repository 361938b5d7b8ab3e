// Shaped like a view or dialog: reads the model and calls its methods, then tries to write the
// model's state in each way there is. `CheckModelWriteAccess.cmake` compiles it: reading must
// compile, and each function named `write…` must fail, for want of access.
#include <set>
#include <string>

#include "app/model/AppModel.h"

namespace corvanta {

void readAndAsk(AppModel& model) {
    if (model.isWorking() || model.leftovers().kind != LeftoversScanState::Kind::notScanned) return;
    if (!model.rowsToDelete().empty()) model.selectSection(AppModel::Section::leftovers);
}

void writePublishedWithSet(AppModel& model) { model.pendingTrashConfirmation.set(false); }

void writePublishedWithSetIfChanged(AppModel& model) { model.showingSettings.setIfChanged(true); }

void writePublishedWithModify(AppModel& model) {
    model.selectedFindingIDs.modify([](std::set<std::string>& ticked) { ticked.clear(); });
}

void writeSharedPublished(AppModel& model) { model.leftovers.set(LeftoversScanState::notScanned()); }

void writePlainField(AppModel& model) { model.pendingDeleteRows.clear(); }

}  // namespace corvanta
