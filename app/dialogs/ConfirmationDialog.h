#pragma once

#include "app/dialogs/CenteredDialogChrome.h"
#include "app/dialogs/ConfirmationDialogText.h"
#include "app/dialogs/DialogFlows.h"

#include <optional>

namespace corvanta {

class AppModel;
class ModelChangeBridge;

// One of the confirmation dialogs. It shows what the model holds now and follows every change;
// its buttons, the scrim (cancel), Escape (cancel) and Return (the confirming button, where it has
// that shortcut, wherever the focus is) act through the model. Object names: "dialog.<key>" and
// "dialog.<key>.<action>".
class ConfirmationDialog : public CenteredDialogChrome {
    Q_OBJECT
public:
    ConfirmationDialog(ConfirmationKind kind, AppModel& model, ModelChangeBridge& bridge, DialogFlows flows,
                       QWidget* parent = nullptr);

    ConfirmationKind kind() const { return kind_; }

private:
    void refresh();
    void perform(DialogAction action);

    ConfirmationKind kind_;
    AppModel& model_;
    DialogFlows flows_;
    std::optional<ConfirmationDialogContent> shown_;
};

}  // namespace corvanta
