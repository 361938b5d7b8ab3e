#pragma once

#include <string>
#include <utility>

namespace corvanta {

enum class DialogButtonStyle { primary, secondary, destructive };

// The key that presses a button: Escape (the cancel action), Return (the default action) or none.
enum class DialogShortcut { none, cancelAction, defaultAction };

// What a button of a dialog or card does; the widget that shows it binds each to an operation.
enum class DialogAction {
    cancel,
    confirm,
    openHelperSetup,
    dismiss,
    retry,
    openFullDiskAccessSettings,
    forceEmpty,
    review,
    update,
    performStep,
};

// One button of a dialog or card, as the presentation rules decide it.
struct DialogButton {
    DialogButton() = default;
    DialogButton(DialogAction action, std::string title, std::string tooltip, DialogButtonStyle style,
                 DialogShortcut shortcut = DialogShortcut::none, bool enabled = true, std::string symbol = {})
        : action(action), title(std::move(title)), tooltip(std::move(tooltip)), style(style), shortcut(shortcut),
          enabled(enabled), symbol(std::move(symbol)) {}

    DialogAction action = DialogAction::cancel;
    std::string title;
    std::string tooltip;
    DialogButtonStyle style = DialogButtonStyle::secondary;
    DialogShortcut shortcut = DialogShortcut::none;
    bool enabled = true;
    std::string symbol;  // an SF Symbol before the title; empty for none

    friend bool operator==(const DialogButton&, const DialogButton&) = default;
};

// The action's part of a button's object name ("cancel", "confirm", "setup", ...).
std::string actionKey(DialogAction action);

}  // namespace corvanta
