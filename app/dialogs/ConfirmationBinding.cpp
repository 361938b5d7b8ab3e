/*
 * Connects a kind of confirmation to the model and the flows: one switch gathers what its dialog
 * shows, the other picks the flow function that confirming runs. Nothing is cached here, so a
 * caller has to ask again after a change. Button presses come in through
 * performConfirmationAction, which checks the model's layer before it acts.
 */
#include "app/dialogs/ConfirmationBinding.h"

namespace corvanta {

ConfirmationDialogContent confirmationContent(ConfirmationKind kind, const AppModel& model, const DialogFlows& flows) {
    namespace Text = ConfirmationDialogText;
    switch (kind) {
        case ConfirmationKind::trash:
            // The values are matched by position, so their order has to follow the fields of the
            // trash state.
            return Text::trash({readText(flows.trashConfirmationMessage), model.adminRemovalAdvisory(),
                                model.helperSetupError(), model.selectionRequiresAdministrator(),
                                model.pendingHelperReadiness(), model.pendingPasswordFreeReady()});
        case ConfirmationKind::reset: return Text::reset(readText(flows.resetConfirmationMessage));
        case ConfirmationKind::putBack: return Text::putBack(readText(flows.putBackConfirmationMessage));
        case ConfirmationKind::deleteItems:
            // Without a delete preview the dialog is still built, but its Delete button comes out
            // disabled.
            return Text::deleteItems(model.rowsToDelete().size(), readText(flows.deleteConfirmationMessage),
                                     model.deletePreview());
        case ConfirmationKind::neutralize: return Text::neutralize(readText(flows.neutralizeConfirmationMessage));
        case ConfirmationKind::forceEmpty: return Text::forceEmpty(model.rowsToForceEmpty().size());
        case ConfirmationKind::homebrew: return Text::homebrew(readText(flows.homebrewReconcileConfirmationMessage));
        case ConfirmationKind::clearHistory: return Text::clearHistory();
    }
    // The switch has no default, so a compiler can point out a kind that was left out; a value
    // outside the listed kinds gets empty content.
    return {};
}

namespace {

void confirm(ConfirmationKind kind, const DialogFlows& flows) {
    switch (kind) {
        case ConfirmationKind::trash: run(flows.confirmTrash); return;
        case ConfirmationKind::reset: run(flows.confirmResetToDefaults); return;
        case ConfirmationKind::putBack: run(flows.confirmPutBack); return;
        case ConfirmationKind::deleteItems: run(flows.confirmDelete); return;
        case ConfirmationKind::neutralize: run(flows.confirmNeutralizeBackgroundItem); return;
        case ConfirmationKind::forceEmpty: run(flows.confirmForceEmpty); return;
        case ConfirmationKind::homebrew: run(flows.confirmHomebrewReconcile); return;
        case ConfirmationKind::clearHistory: run(flows.confirmClearHistory); return;
    }
}

}  // namespace

void performConfirmationAction(ConfirmationKind kind, DialogAction action, AppModel& model, const DialogFlows& flows) {
    const ModalLayer layer = modalLayerOf(kind);
    if (!model.isOpen(layer)) return;
    switch (action) {
        case DialogAction::cancel: model.closeModalLayer(layer); return;
        case DialogAction::confirm: confirm(kind, flows); return;
        // Only cancelling closes the layer directly; what happens to it on the way to the setup
        // steps is left to the model.
        case DialogAction::openHelperSetup: model.openHelperSetupInfo(); return;
        default: return;
    }
}

}  // namespace corvanta
