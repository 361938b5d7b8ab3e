#include "app/dialogs/ConfirmationBinding.h"

namespace corvanta {

ConfirmationDialogContent confirmationContent(ConfirmationKind kind, const AppModel& model, const DialogFlows& flows) {
    namespace Text = ConfirmationDialogText;
    switch (kind) {
        case ConfirmationKind::trash:
            return Text::trash({readText(flows.trashConfirmationMessage), model.adminRemovalAdvisory(),
                                model.helperSetupError(), model.selectionRequiresAdministrator(),
                                model.pendingHelperReadiness(), model.pendingPasswordFreeReady()});
        case ConfirmationKind::reset: return Text::reset(readText(flows.resetConfirmationMessage));
        case ConfirmationKind::putBack: return Text::putBack(readText(flows.putBackConfirmationMessage));
        case ConfirmationKind::deleteItems:
            return Text::deleteItems(model.rowsToDelete().size(), readText(flows.deleteConfirmationMessage),
                                     model.deletePreview());
        case ConfirmationKind::neutralize: return Text::neutralize(readText(flows.neutralizeConfirmationMessage));
        case ConfirmationKind::forceEmpty: return Text::forceEmpty(model.rowsToForceEmpty().size());
        case ConfirmationKind::homebrew: return Text::homebrew(readText(flows.homebrewReconcileConfirmationMessage));
    }
    return {};
}

namespace {

void cancel(ConfirmationKind kind, AppModel& model) {
    switch (kind) {
        case ConfirmationKind::trash: model.cancelTrashConfirmation(); return;
        case ConfirmationKind::reset: model.cancelResetToDefaults(); return;
        case ConfirmationKind::putBack: model.cancelPutBack(); return;
        case ConfirmationKind::deleteItems: model.dismissDeleteConfirmation(); return;
        case ConfirmationKind::neutralize: model.cancelNeutralizeBackgroundItem(); return;
        // The locked rows stay for a later Force Empty.
        case ConfirmationKind::forceEmpty: model.cancelForceEmpty(); return;
        // The offer stays, so its card comes back.
        case ConfirmationKind::homebrew: model.cancelHomebrewReconcile(); return;
    }
}

void confirm(ConfirmationKind kind, const DialogFlows& flows) {
    switch (kind) {
        case ConfirmationKind::trash: run(flows.confirmTrash); return;
        case ConfirmationKind::reset: run(flows.confirmResetToDefaults); return;
        case ConfirmationKind::putBack: run(flows.confirmPutBack); return;
        case ConfirmationKind::deleteItems: run(flows.confirmDelete); return;
        case ConfirmationKind::neutralize: run(flows.confirmNeutralizeBackgroundItem); return;
        case ConfirmationKind::forceEmpty: run(flows.confirmForceEmpty); return;
        case ConfirmationKind::homebrew: run(flows.confirmHomebrewReconcile); return;
    }
}

}  // namespace

void performConfirmationAction(ConfirmationKind kind, DialogAction action, AppModel& model, const DialogFlows& flows) {
    switch (action) {
        case DialogAction::cancel: cancel(kind, model); return;
        case DialogAction::confirm: confirm(kind, flows); return;
        case DialogAction::openHelperSetup: model.openHelperSetupInfo(); return;
        default: return;
    }
}

}  // namespace corvanta
