#pragma once

#include "app/dialogs/DialogFlows.h"
#include "app/views/design/surfaces/OverlayHost.h"

class QTimer;
class QWidget;

namespace corvanta {

class AppModel;
class ModelChangeBridge;

// The dialog that a model-driven layer shows: the confirmations and the password-free setup
// (which refreshes on `helperSetupTick`); nullptr for the other layers.
QWidget* buildDialogLayer(OverlayHost::Layer layer, AppModel& model, ModelChangeBridge& bridge,
                          const DialogFlows& flows, QTimer* helperSetupTick);

}  // namespace corvanta
