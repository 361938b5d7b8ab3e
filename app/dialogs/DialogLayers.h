#pragma once

#include "app/dialogs/DialogFlows.h"
#include "app/model/ModalLayer.h"

class QTimer;
class QWidget;

namespace corvanta {

class AppModel;
class ModelChangeBridge;

// The dialog that a modal layer of the model shows: the confirmations and the password-free setup
// (which refreshes on `helperSetupTick`); nullptr for the other layers.
QWidget* buildDialogLayer(ModalLayer layer, AppModel& model, ModelChangeBridge& bridge,
                          const DialogFlows& flows, QTimer* helperSetupTick);

}  // namespace corvanta
