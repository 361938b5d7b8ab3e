/*
 * Holds the wording, button order and shortcuts of the confirmation dialogs as plain data, without
 * touching widgets or the model. The builders put the cancelling button first and the confirming
 * one last, and all but the Trash dialog assemble their content through simple. Deleting and force
 * emptying give the confirming button no shortcut, so Return does not confirm them and the focus
 * starts on Cancel. The Trash dialog is the one whose set of buttons varies, with a setup step
 * offered between the other two when a password would be needed.
 */
#include "app/dialogs/ConfirmationDialogText.h"

namespace corvanta::ConfirmationDialogText {
namespace {

// Only the wording varies between dialogs; the action, the secondary style and the Escape shortcut
// are fixed here.
DialogButton cancelButton(std::string title, std::string tooltip) {
    return {DialogAction::cancel, std::move(title), std::move(tooltip), DialogButtonStyle::secondary,
            DialogShortcut::cancelAction};
}

// The style does not decide the shortcut: "Move to Trash" is destructive and still answers to
// Return. A dialog that must not be confirmed by Return has to pass DialogShortcut::none itself.
DialogButton confirmButton(std::string title, std::string tooltip, DialogButtonStyle style,
                           DialogShortcut shortcut = DialogShortcut::defaultAction) {
    return {DialogAction::confirm, std::move(title), std::move(tooltip), style, shortcut};
}

// The confirming button must stay last, because deleteItems reaches it through buttons.back(). The
// advisory, setup error and warning are left for the caller to set.
ConfirmationDialogContent simple(std::string key, std::string title, std::string message, DialogButton cancel,
                                 DialogButton confirm) {
    ConfirmationDialogContent content;
    content.key = std::move(key);
    content.title = std::move(title);
    content.message = std::move(message);
    content.buttons = {std::move(cancel), std::move(confirm)};
    return content;
}

}  // namespace

// True when the selection needs an administrator, password-free removal is not ready and the
// helper is not unavailable. For example, an administrator selection with notInstalled and not
// ready gives true and so three buttons; the same selection with password-free removal ready gives
// false and two.
bool isPasswordCase(const TrashConfirmationState& state) {
    return state.selectionRequiresAdministrator && state.pendingHelperReadiness != HelperReadiness::unavailable &&
           !state.pendingPasswordFreeReady;
}

ConfirmationDialogContent trash(const TrashConfirmationState& state) {
    ConfirmationDialogContent content;
    content.key = "trash";
    content.title = "Move selected items to Trash?";
    content.message = state.message;
    content.advisory = state.advisory;
    content.setupError = state.setupError;
    content.buttons.push_back(cancelButton("Cancel", "Keep every selected item in its current location."));
    if (!isPasswordCase(state)) {
        content.buttons.push_back(confirmButton(
            "Move to Trash", "Pause related user background items, then move the selected files to the macOS Trash.",
            DialogButtonStyle::destructive));
        return content;
    }
    // Both branches start the same action and differ only in wording. The unavailable state was
    // already ruled out by isPasswordCase, so the else branch covers the remaining readiness
    // values.
    if (state.pendingHelperReadiness == HelperReadiness::notInstalled) {
        content.buttons.push_back({DialogAction::openHelperSetup, "Set Up Password-Free Removal…",
                                   "Show the steps that let protected items move to the Trash with no password. "
                                   "Nothing is removed yet.",
                                   DialogButtonStyle::primary});
    } else {
        content.buttons.push_back(
            {DialogAction::openHelperSetup, "Finish Setup…",
             "Show what is left to switch on for password-free removal. Nothing is removed yet.",
             DialogButtonStyle::primary});
    }
    // Return confirms with the password here: the setup button has the primary style, but this one
    // carries the default shortcut.
    content.buttons.push_back(confirmButton(
        "Use Password",
        "Move everything to the Trash now, using your administrator password for the protected items this time.",
        DialogButtonStyle::destructive));
    return content;
}

// Return confirms this dialog, unlike deleteItems: the files go to the Trash instead of being
// removed for good.
ConfirmationDialogContent reset(const std::string& message) {
    return simple("reset", "Reset to defaults?", message,
                  cancelButton("Cancel", "Keep this app's settings and support files where they are."),
                  confirmButton("Reset to Defaults",
                                "Move only this app's settings and support files to the Trash. The app stays "
                                "installed and opens as if newly installed.",
                                DialogButtonStyle::destructive));
}

ConfirmationDialogContent putBack(const std::string& message) {
    return simple("putBack", "Put items back?", message,
                  cancelButton("Cancel", "Leave the selected items in the Trash."),
                  confirmButton("Put Back", "Return the selected items to the folders they came from. Nothing is deleted.",
                                DialogButtonStyle::primary));
}

// Only a count of exactly 1 takes the singular; 0 gives "0 items" and 3 gives "3 items".
std::string deleteTitle(std::size_t rowCount) {
    if (rowCount == 1) return "Permanently delete 1 item?";
    return "Permanently delete " + std::to_string(rowCount) + " items?";
}

ConfirmationDialogContent deleteItems(std::size_t rowCount, const std::string& message,
                                      const std::optional<AppTrashMutator::DeletePreview>& preview) {
    auto content = simple("delete", deleteTitle(rowCount), message,
                          cancelButton("Cancel", "Leave the selected items in the Trash."),
                          confirmButton("Delete", "Permanently remove the selected items. This cannot be undone.",
                                        DialogButtonStyle::destructive, DialogShortcut::none));
    // Delete stays disabled until a preview exists. A preview that arrives later changes the
    // content, so the dialog's next refresh rebuilds the row with the button enabled.
    content.buttons.back().enabled = preview.has_value();
    // The flag adds the warning row and leaves the buttons as they are.
    if (preview && preview->requiresTypedPhrase) {
        content.warning = "This is a large, permanent removal - the items cannot be recovered afterward.";
    }
    return content;
}

ConfirmationDialogContent neutralize(const std::string& message) {
    return simple("neutralize", "Turn off this background item?", message,
                  cancelButton("Cancel", "Leave this background item as it is."),
                  confirmButton("Turn Off",
                                "Disable it so it can no longer run at login, stop it if running, and move its "
                                "leftover files to the Trash. No password needed.",
                                DialogButtonStyle::primary));
}

// The two sentences are written out in full because the verb, the pronouns and the word for the
// lock all change with the count. A change of wording has to be made in both, and a count of 0
// takes the plural.
std::string forceEmptyMessage(std::size_t lockedRowCount) {
    if (lockedRowCount == 1) {
        return "1 item is locked (its user immutable flag is set). Force Empty clears that lock and permanently "
               "removes it. This cannot be undone.";
    }
    return std::to_string(lockedRowCount) +
           " items are locked (their user immutable flags are set). Force Empty clears those locks and permanently "
           "removes them. This cannot be undone.";
}

ConfirmationDialogContent forceEmpty(std::size_t lockedRowCount) {
    return simple("forceEmpty", "Force empty locked items?", forceEmptyMessage(lockedRowCount),
                  cancelButton("Cancel", "Leave the locked items in the Trash."),
                  confirmButton("Force Empty",
                                "Clear the user lock and permanently remove the locked items. This cannot be undone.",
                                DialogButtonStyle::destructive, DialogShortcut::none));
}

ConfirmationDialogContent homebrew(const std::string& message) {
    // Destructive in meaning, but drawn in the primary style: Corvanta's own removal is already done.
    return simple("homebrew", "Update Homebrew's records?", message,
                  cancelButton("Not Now",
                               "Leave Homebrew's records as they are. The app is already uninstalled and in the Trash."),
                  confirmButton("Update Homebrew",
                                "Run Homebrew's own uninstall to update its records. This does not affect Corvanta's "
                                "completed removal.",
                                DialogButtonStyle::primary));
}

// The content is fixed, so once built the dialog is not rebuilt by later model changes. Return
// confirms it, as the confirming button keeps the default shortcut.
ConfirmationDialogContent clearHistory() {
    return simple("clearHistory", "Clear all uninstall history?",
                  "This removes every recorded entry from this local audit log. It does not restore or delete "
                  "anything on disk - it only clears the history shown here.",
                  cancelButton("Cancel", ""), confirmButton("Clear History", "", DialogButtonStyle::destructive));
}

}  // namespace corvanta::ConfirmationDialogText
