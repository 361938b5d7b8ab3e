/*
 * Works out everything the setup dialog shows, using only the setup state and error text passed
 * in. The setup decides which steps there are, which are done and which one is current; the code
 * here turns that into wording, marks and buttons. `content` settles completeness first, because
 * the lock symbol, the status and the tooltip of Done all depend on it.
 */
#include "app/dialogs/HelperSetupText.h"

namespace corvanta::HelperSetupText {

// All four conditions must hold: a ready helper with Full Disk Access still counts as incomplete
// while a reopen is needed. The response check fails only on a value equal to false.
bool isComplete(const PasswordFreeSetup& setup) {
    return setup.helper == HelperReadiness::ready && setup.helperResponds != false && setup.fullDiskAccess &&
           !setup.reopenNeeded;
}

std::string stepTitle(PasswordFreeStep step) {
    switch (step) {
        case PasswordFreeStep::install: return "Install the helper";
        case PasswordFreeStep::switchOn: return "Switch the helper on";
        case PasswordFreeStep::repair: return "Repair the helper";
        case PasswordFreeStep::fullDiskAccess: return "Give Corvanta Full Disk Access";
        case PasswordFreeStep::reopen: return "Quit and reopen Corvanta";
    }
    return {};
}

DialogButton stepButton(PasswordFreeStep step) {
    // Every step button carries the same action and the Return key. The dialog therefore takes the
    // step to perform from the row, and only the current row is given a button.
    const auto button = [](std::string title, std::string tooltip) {
        return DialogButton{DialogAction::performStep, std::move(title), std::move(tooltip), DialogButtonStyle::primary,
                            DialogShortcut::defaultAction};
    };
    switch (step) {
        case PasswordFreeStep::install:
            return button("Install Helper…",
                          "Install the one-time helper. macOS asks for your administrator password. Nothing is removed.");
        case PasswordFreeStep::switchOn:
            return button("Open Login Items", "Open System Settings at Login Items & Extensions. Nothing is removed.");
        case PasswordFreeStep::repair:
            return button("Repair Helper…",
                          "Remove and reinstall the helper from this copy of Corvanta. Nothing is removed from your Mac.");
        case PasswordFreeStep::fullDiskAccess:
            return button("Open Full Disk Access",
                          "Open System Settings at Privacy & Security, Full Disk Access. Nothing is removed.");
        case PasswordFreeStep::reopen:
            return button("Quit & Reopen", "Quit Corvanta and open it again. Nothing is removed.");
    }
    return {};
}

namespace {

std::string statusText(const PasswordFreeSetup& setup, bool complete) {
    // Tested first because an unavailable helper is never complete, and would otherwise get the
    // text that asks the user to finish the steps.
    if (setup.helper == HelperReadiness::unavailable) {
        return "Password-free removal is unavailable on this system. Protected apps use your administrator password; "
               "items stay recoverable in the Trash.";
    }
    if (complete) return "On. Protected apps move to the Trash with no password and stay recoverable there.";
    return "Finish these steps so protected apps (like Mac App Store apps) move to the Trash without your administrator "
           "password. Items always stay recoverable in the Trash. This window updates as you go.";
}

SetupStepRow stepRow(int number, PasswordFreeStep step, const PasswordFreeSetup& setup) {
    SetupStepRow row;
    row.number = number;
    row.step = step;
    row.title = stepTitle(step);
    row.done = setup.isDone(step);
    row.current = setup.currentStep() == step;
    // Done wins over current, so a step that is both gets the green mark.
    row.markTint = row.done ? MarkTint::green : row.current ? MarkTint::accent : MarkTint::secondary;
    row.markTooltip = row.done ? "Done." : "Not done yet.";
    // A step still ahead shows its instructions but no button; a done step drops the instructions.
    if (!row.done) row.instructions = setup.instructions(step);
    if (row.current) row.button = stepButton(step);
    // Uses the title and state set above, giving for example "Step 2, Switch the helper on, not
    // done".
    row.accessibleLabel =
        "Step " + std::to_string(number) + ", " + row.title + ", " + (row.done ? "done" : "not done");
    return row;
}

}  // namespace

HelperSetupContent content(const PasswordFreeSetup& setup, const std::optional<std::string>& setupError) {
    HelperSetupContent content;
    content.complete = isComplete(setup);
    content.lockSymbol = content.complete ? "lock.open" : "lock.shield";
    content.status = statusText(setup, content.complete);
    // Without a usable helper the list stays empty and the status text stands alone.
    if (setup.helper != HelperReadiness::unavailable) {
        int number = 0;
        // Numbers start at 1 and follow the order of this setup's list, so they are positions and
        // not fixed to a kind of step.
        for (const PasswordFreeStep step : setup.steps()) content.steps.push_back(stepRow(++number, step, setup));
    }
    // Passed on whatever the state, so an error also shows when there are no steps.
    content.setupError = setupError;
    content.done = {DialogAction::dismiss, "Done",
                    content.complete ? "Close this window." : "Close this window. You can finish setup later from Settings.",
                    DialogButtonStyle::secondary, DialogShortcut::cancelAction};
    return content;
}

}  // namespace corvanta::HelperSetupText
