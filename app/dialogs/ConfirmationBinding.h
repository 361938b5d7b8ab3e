#pragma once

#include "app/dialogs/ConfirmationDialogText.h"
#include "app/dialogs/DialogFlows.h"
#include "app/model/AppModel.h"

namespace corvanta {

// What the dialog of `kind` shows now.
ConfirmationDialogContent confirmationContent(ConfirmationKind kind, const AppModel& model, const DialogFlows& flows);

// Runs a button of the dialog of `kind`: cancelling lowers the dialog's flag (and clears what it
// showed); confirming calls the model's operation, which lowers the flag when it goes ahead.
void performConfirmationAction(ConfirmationKind kind, DialogAction action, AppModel& model, const DialogFlows& flows);

}  // namespace corvanta
