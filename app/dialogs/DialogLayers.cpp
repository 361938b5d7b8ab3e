/*
 * Chooses the dialog widget for a modal layer, testing the setup layer first and then looking the
 * layer up among the confirmation kinds.
 */
#include "app/dialogs/DialogLayers.h"

#include "app/dialogs/ConfirmationDialog.h"
#include "app/dialogs/HelperSetupDialog.h"

namespace corvanta {

QWidget* buildDialogLayer(ModalLayer layer, AppModel& model, ModelChangeBridge& bridge, const DialogFlows& flows,
                          QTimer* helperSetupTick) {
    // Created without a parent, so the caller has to take ownership.
    if (layer == ModalLayer::helperSetup) return new HelperSetupDialog(model, bridge, helperSetupTick, flows);
    if (const auto kind = confirmationKindOf(layer)) return new ConfirmationDialog(*kind, model, bridge, flows);
    return nullptr;
}

}  // namespace corvanta
