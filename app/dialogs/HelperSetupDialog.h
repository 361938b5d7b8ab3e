#pragma once

#include "app/dialogs/CenteredDialogChrome.h"
#include "app/dialogs/DialogFlows.h"
#include "app/dialogs/HelperSetupText.h"

#include <optional>

class QTimer;

namespace corvanta {

class AppModel;
class ModelChangeBridge;

// Walks the user through setting up password-free removal. It follows the model live: on every
// `tick` it asks the model to refresh the helper's readiness, and every change rebuilds it. Return
// presses the due step's button; Done, Escape and the scrim close it and clear the setup error.
class HelperSetupDialog : public CenteredDialogChrome {
    Q_OBJECT
public:
    HelperSetupDialog(AppModel& model, ModelChangeBridge& bridge, QTimer* tick, DialogFlows flows,
                      QWidget* parent = nullptr);

private:
    void refresh();
    void close();
    void performStep(PasswordFreeStep step);

    AppModel& model_;
    DialogFlows flows_;
    std::optional<HelperSetupContent> shown_;
};

}  // namespace corvanta
