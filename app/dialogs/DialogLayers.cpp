#include "app/dialogs/DialogLayers.h"

#include "app/dialogs/ConfirmationDialog.h"
#include "app/dialogs/HelperSetupDialog.h"

namespace corvanta {

QWidget* buildDialogLayer(OverlayHost::Layer layer, AppModel& model, ModelChangeBridge& bridge,
                          const DialogFlows& flows, QTimer* helperSetupTick) {
    using Layer = OverlayHost::Layer;
    const auto confirmation = [&](ConfirmationKind kind) { return new ConfirmationDialog(kind, model, bridge, flows); };
    switch (layer) {
        case Layer::trashConfirmation: return confirmation(ConfirmationKind::trash);
        case Layer::resetConfirmation: return confirmation(ConfirmationKind::reset);
        case Layer::putBackConfirmation: return confirmation(ConfirmationKind::putBack);
        case Layer::deleteConfirmation: return confirmation(ConfirmationKind::deleteItems);
        case Layer::neutralizeConfirmation: return confirmation(ConfirmationKind::neutralize);
        case Layer::forceEmptyConfirmation: return confirmation(ConfirmationKind::forceEmpty);
        case Layer::homebrewReconcileConfirmation: return confirmation(ConfirmationKind::homebrew);
        case Layer::clearHistoryConfirmation: return confirmation(ConfirmationKind::clearHistory);
        case Layer::helperSetup: return new HelperSetupDialog(model, bridge, helperSetupTick, flows);
        case Layer::notice:
        case Layer::onboarding:
        case Layer::transparency:
        case Layer::settings: return nullptr;
    }
    return nullptr;
}

}  // namespace corvanta
