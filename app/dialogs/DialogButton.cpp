/*
 * Gives each dialog action the fixed word that ends its button's object name, so `openHelperSetup`
 * under the prefix `p` becomes `p.setup`.
 */
#include "app/dialogs/DialogButton.h"

namespace corvanta {

std::string actionKey(DialogAction action) {
    switch (action) {
        case DialogAction::cancel: return "cancel";
        case DialogAction::confirm: return "confirm";
        case DialogAction::openHelperSetup: return "setup";
        case DialogAction::dismiss: return "dismiss";
        case DialogAction::retry: return "retry";
        case DialogAction::openFullDiskAccessSettings: return "openFullDiskAccess";
        case DialogAction::forceEmpty: return "forceEmpty";
        case DialogAction::review: return "review";
        case DialogAction::update: return "update";
        case DialogAction::performStep: return "step";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "button";
}

}  // namespace corvanta
