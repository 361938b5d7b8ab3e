#pragma once

#include "app/dialogs/ConfirmationDialogText.h"
#include "app/dialogs/DialogFlows.h"
#include "app/model/AppModel.h"

namespace corvanta {

// What the dialog of `kind` shows now.
ConfirmationDialogContent confirmationContent(ConfirmationKind kind, const AppModel& model, const DialogFlows& flows);

// Runs a button of the dialog of `kind`, only while the model holds that dialog open (a press that
// reaches a dialog the model has already closed does nothing): cancelling closes the model's layer;
// confirming calls the model's operation, which closes it when it goes ahead.
void performConfirmationAction(ConfirmationKind kind, DialogAction action, AppModel& model, const DialogFlows& flows);

}  // namespace corvanta
