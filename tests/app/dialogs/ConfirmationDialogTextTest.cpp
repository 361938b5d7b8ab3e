/*
 * Checks the wording and button rules of the confirmation dialogs as plain data, with no widget,
 * model or event loop. Inputs go straight into the ConfirmationDialogText functions, and the tests
 * compare the returned content: button order, style, shortcut, tooltip, enabled state and optional
 * texts. In the button lists checked here cancel comes first and confirm last, which is why the
 * tests reach for front() and back().
 */
#include "app/dialogs/ConfirmationDialogText.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

namespace Text = ConfirmationDialogText;
using Readiness = HelperReadiness;

// Keeps the order of the buttons, so comparing the result pins their positions as well as their
// titles.
std::vector<std::string> titles(const ConfirmationDialogContent& content) {
    std::vector<std::string> titles;
    for (const auto& button : content.buttons) titles.push_back(button.title);
    return titles;
}

// Without a protected item the readiness makes no difference. With one, the plain pair appears
// only if setup is unavailable or removal is already password-free; otherwise a set-up button sits
// in the middle. Ready without the combined flag still gives "Finish Setup…".
TEST(ConfirmationDialogTextTest, TrashButtonSetsFollowProtectionAndReadiness) {
    struct Case {
        bool protectedSelected;
        Readiness readiness;
        bool passwordFreeReady;
        std::vector<std::string> buttons;
    };
    const std::vector<std::string> plain{"Cancel", "Move to Trash"};
    const Case cases[] = {
        {false, Readiness::notInstalled, false, plain},
        {false, Readiness::ready, true, plain},
        {true, Readiness::unavailable, false, plain},
        {true, Readiness::notInstalled, false, {"Cancel", "Set Up Password-Free Removal…", "Use Password"}},
        {true, Readiness::needsApproval, false, {"Cancel", "Finish Setup…", "Use Password"}},
        {true, Readiness::ready, false, {"Cancel", "Finish Setup…", "Use Password"}},
        {true, Readiness::ready, true, plain},
    };
    for (const Case& c : cases) {
        // The braces fill message, advisory, setup error, protection, readiness and combined
        // readiness by position, so reordering those fields would silently change what a case
        // means where the types still fit.
        const auto content = Text::trash({"3 items will be moved.", std::nullopt, std::nullopt, c.protectedSelected,
                                          c.readiness, c.passwordFreeReady});
        EXPECT_EQ(titles(content), c.buttons) << int(c.readiness) << c.protectedSelected << c.passwordFreeReady;
        // Confirm is the last button in both the two-button and the three-button set, and it keeps
        // its action, style and shortcut in both.
        const DialogButton& confirm = content.buttons.back();
        EXPECT_EQ(confirm.action, DialogAction::confirm);
        EXPECT_EQ(confirm.style, DialogButtonStyle::destructive);
        EXPECT_EQ(confirm.shortcut, DialogShortcut::defaultAction);
        // The tooltip follows the button set: the plain pair explains the ordinary move, and the
        // three-button set explains the use of the password.
        EXPECT_EQ(confirm.tooltip, c.buttons == plain
                                       ? "Pause related user background items, then move the selected files to the "
                                         "macOS Trash."
                                       : "Move everything to the Trash now, using your administrator password for the "
                                         "protected items this time.");
    }
}

TEST(ConfirmationDialogTextTest, TrashSetUpButtonOpensSetupWithoutShortcut) {
    const auto content = Text::trash({"m", "1 protected item needs administrator rights.", "Installing failed.", true,
                                      Readiness::notInstalled, false});
    // Stops the test before index 1 is read if the set-up button is missing.
    ASSERT_EQ(content.buttons.size(), 3u);
    const DialogButton& setUp = content.buttons[1];
    EXPECT_EQ(setUp.action, DialogAction::openHelperSetup);
    EXPECT_EQ(setUp.style, DialogButtonStyle::primary);
    // Return already belongs to the confirm button, so the set-up button can be reached only by
    // choosing it.
    EXPECT_EQ(setUp.shortcut, DialogShortcut::none);
    EXPECT_EQ(setUp.tooltip,
              "Show the steps that let protected items move to the Trash with no password. Nothing is removed yet.");
    // Advisory and error pass through unchanged, each into its own field.
    EXPECT_EQ(content.advisory, "1 protected item needs administrator rights.");
    EXPECT_EQ(content.setupError, "Installing failed.");
    EXPECT_EQ(content.buttons[0].tooltip, "Keep every selected item in its current location.");
}

// The trash dialog is left out of this table because its number of buttons varies; its shortcut is
// checked in the first test.
TEST(ConfirmationDialogTextTest, ReturnConfirmsAllButThePermanentDeletions) {
    // With a preview present, the missing shortcut on deleteItems cannot be put down to a dialog
    // still waiting for one.
    const AppTrashMutator::DeletePreview preview{1, 10, false, ""};
    const std::pair<ConfirmationDialogContent, DialogShortcut> cases[] = {
        {Text::reset("m"), DialogShortcut::defaultAction},
        {Text::putBack("m"), DialogShortcut::defaultAction},
        {Text::deleteItems(1, "m", preview), DialogShortcut::none},
        {Text::neutralize("m"), DialogShortcut::defaultAction},
        {Text::forceEmpty(1), DialogShortcut::none},
        {Text::homebrew("m"), DialogShortcut::defaultAction},
    };
    for (const auto& [content, confirmShortcut] : cases) {
        // Two buttons are required so that front() and back() are different ones. The key names
        // the dialog if a check fails.
        ASSERT_EQ(content.buttons.size(), 2u) << content.key;
        EXPECT_EQ(content.buttons.front().shortcut, DialogShortcut::cancelAction) << content.key;
        EXPECT_EQ(content.buttons.front().style, DialogButtonStyle::secondary) << content.key;
        EXPECT_EQ(content.buttons.back().shortcut, confirmShortcut) << content.key;
    }
    const auto homebrew = Text::homebrew("m");
    EXPECT_EQ(titles(homebrew), (std::vector<std::string>{"Not Now", "Update Homebrew"}));
    // Destructive styling is not common to all confirmations: updating Homebrew and putting items
    // back are primary, resetting is destructive.
    EXPECT_EQ(homebrew.buttons.back().style, DialogButtonStyle::primary);
    EXPECT_EQ(Text::putBack("m").buttons.back().style, DialogButtonStyle::primary);
    EXPECT_EQ(Text::reset("m").buttons.back().style, DialogButtonStyle::destructive);
}

TEST(ConfirmationDialogTextTest, DeleteTitleWarningAndEnabling) {
    EXPECT_EQ(Text::deleteTitle(1), "Permanently delete 1 item?");
    EXPECT_EQ(Text::deleteTitle(3), "Permanently delete 3 items?");
    EXPECT_EQ(Text::deleteTitle(120), "Permanently delete 120 items?");

    // No preview means the confirm button is disabled and there is no warning, whatever the number
    // of items.
    const auto waiting = Text::deleteItems(2, "m", std::nullopt);
    EXPECT_FALSE(waiting.buttons.back().enabled);
    EXPECT_FALSE(waiting.warning);
    // The second value is 10 in this preview and in the large one, so it cannot be what brings up
    // the warning; the flag goes from false to true.
    const auto small = Text::deleteItems(2, "m", AppTrashMutator::DeletePreview{2, 10, false, ""});
    EXPECT_TRUE(small.buttons.back().enabled);
    EXPECT_FALSE(small.warning);
    const auto large = Text::deleteItems(120, "m", AppTrashMutator::DeletePreview{120, 10, true, "Delete Permanently"});
    EXPECT_EQ(large.warning, "This is a large, permanent removal - the items cannot be recovered afterward.");
}

// The count changes more than the noun: "is" becomes "are", "its flag" becomes "their flags",
// "that lock" becomes "those locks" and "it" becomes "them".
TEST(ConfirmationDialogTextTest, ForceEmptyMessageBySingularAndPlural) {
    EXPECT_EQ(Text::forceEmptyMessage(1),
              "1 item is locked (its user immutable flag is set). Force Empty clears that lock and permanently removes "
              "it. This cannot be undone.");
    EXPECT_EQ(Text::forceEmptyMessage(2),
              "2 items are locked (their user immutable flags are set). Force Empty clears those locks and "
              "permanently removes them. This cannot be undone.");
}

}  // namespace
}  // namespace corvanta
