/*
 * Checks how a setup state is turned into the steps, marks, buttons and status text of the setup
 * dialog, as plain data without widgets. The setup() helper builds a state,
 * HelperSetupText::content() converts it, and stepSummary() reduces the rows to short strings for
 * the table test. The other tests look at single fields of the due, finished and later rows.
 */
#include "app/dialogs/HelperSetupText.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Step = PasswordFreeStep;
using Readiness = HelperReadiness;

// Builds a state from the values that vary between cases. The fifth and last fields are the same
// throughout, so they cannot explain a difference between two results.
PasswordFreeSetup setup(Readiness helper, bool fullDiskAccess, bool reopenNeeded = false,
                        std::optional<bool> responds = std::nullopt) {
    return {helper, fullDiskAccess, reopenNeeded, responds, std::nullopt, "Applications"};
}

// Each step as "<n>:<title>:<done|current|later>".
std::vector<std::string> stepSummary(const HelperSetupContent& content) {
    std::vector<std::string> rows;
    for (const SetupStepRow& row : content.steps) {
        // Done is tested before current, so a row with both flags set would read as "done".
        rows.push_back(std::to_string(row.number) + ":" + row.title + ":" +
                       (row.done ? "done" : row.current ? "current" : "later"));
    }
    return rows;
}

// The first unfinished step is the current one and any unfinished step after it is "later".
// Numbers follow the rows actually present: a helper that is ready but does not respond inserts a
// repair step as 3, which moves Full Disk Access to 4. A needed reopen is added at the end, and an
// unavailable helper gives no steps at all.
TEST(HelperSetupTextTest, StepsAndTheDueStepPerState) {
    struct Case {
        PasswordFreeSetup setup;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {setup(Readiness::notInstalled, false),
         {"1:Install the helper:current", "2:Switch the helper on:later", "3:Give Corvanta Full Disk Access:later"}},
        {setup(Readiness::needsApproval, false),
         {"1:Install the helper:done", "2:Switch the helper on:current", "3:Give Corvanta Full Disk Access:later"}},
        {setup(Readiness::ready, false, false, false),
         {"1:Install the helper:done", "2:Switch the helper on:done", "3:Repair the helper:current",
          "4:Give Corvanta Full Disk Access:later"}},
        {setup(Readiness::ready, true, true, true),
         {"1:Install the helper:done", "2:Switch the helper on:done", "3:Give Corvanta Full Disk Access:done",
          "4:Quit and reopen Corvanta:current"}},
        {setup(Readiness::notInstalled, true, true),
         {"1:Install the helper:current", "2:Switch the helper on:later", "3:Give Corvanta Full Disk Access:done",
          "4:Quit and reopen Corvanta:later"}},
        {setup(Readiness::unavailable, false), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(stepSummary(HelperSetupText::content(c.setup, std::nullopt)), c.steps);
}

TEST(HelperSetupTextTest, RowsCarryMarksInstructionsAndOneButton) {
    const auto content = HelperSetupText::content(setup(Readiness::notInstalled, false), std::nullopt);
    // Guards the indexing of rows 0 and 2 below.
    ASSERT_EQ(content.steps.size(), 3u);
    const SetupStepRow& due = content.steps[0];
    EXPECT_EQ(due.markTint, MarkTint::accent);
    EXPECT_EQ(due.markTooltip, "Not done yet.");
    EXPECT_EQ(due.instructions, "macOS asks for your administrator password once.");
    ASSERT_TRUE(due.button);
    EXPECT_EQ(due.button->title, "Install Helper…");
    // The due step owns Return, so pressing it in the dialog runs that step.
    EXPECT_EQ(due.button->shortcut, DialogShortcut::defaultAction);
    EXPECT_EQ(due.accessibleLabel, "Step 1, Install the helper, not done");
    const SetupStepRow& later = content.steps[2];
    EXPECT_EQ(later.markTint, MarkTint::secondary);
    // A later step already explains itself but offers no button, so steps cannot be started out of
    // order.
    EXPECT_FALSE(later.button);
    EXPECT_TRUE(later.instructions);
    EXPECT_EQ(content.lockSymbol, "lock.shield");
    EXPECT_EQ(content.status,
              "Finish these steps so protected apps (like Mac App Store apps) move to the Trash without your "
              "administrator password. Items always stay recoverable in the Trash. This window updates as you go.");
    EXPECT_EQ(content.done.tooltip, "Close this window. You can finish setup later from Settings.");
    // The closing button takes the cancel shortcut, which leaves Return free for the due step.
    EXPECT_EQ(content.done.shortcut, DialogShortcut::cancelAction);

    const auto approval = HelperSetupText::content(setup(Readiness::needsApproval, false), std::nullopt);
    EXPECT_EQ(approval.steps[0].markTint, MarkTint::green);
    EXPECT_EQ(approval.steps[0].markTooltip, "Done.");
    // A finished step drops its instructions and keeps only its title and mark, and the button
    // moves on to step 2.
    EXPECT_FALSE(approval.steps[0].instructions);
    EXPECT_EQ(approval.steps[0].accessibleLabel, "Step 1, Install the helper, done");
    EXPECT_EQ(approval.steps[1].button->title, "Open Login Items");
}

// An empty response value does not stand in the way of completion: ready with disk access counts
// as complete, while an explicit false brings in the repair step.
TEST(HelperSetupTextTest, CompleteAndUnavailableSetups) {
    const auto complete = HelperSetupText::content(setup(Readiness::ready, true), "stale error");
    EXPECT_TRUE(complete.complete);
    EXPECT_EQ(complete.lockSymbol, "lock.open");
    EXPECT_EQ(complete.status, "On. Protected apps move to the Trash with no password and stay recoverable there.");
    EXPECT_EQ(complete.done.tooltip, "Close this window.");
    for (const SetupStepRow& row : complete.steps) {
        EXPECT_TRUE(row.done);
        EXPECT_FALSE(row.button);
        EXPECT_FALSE(row.instructions);
    }
    // An error passed in is kept even when every step is done; this function does not decide
    // whether it is out of date.
    EXPECT_EQ(complete.setupError, "stale error");

    // Disk access is granted here, yet no steps are listed and the lock stays closed, because
    // unavailability outweighs the other values.
    const auto unavailable = HelperSetupText::content(setup(Readiness::unavailable, true), std::nullopt);
    EXPECT_TRUE(unavailable.steps.empty());
    EXPECT_EQ(unavailable.lockSymbol, "lock.shield");
    EXPECT_EQ(unavailable.status,
              "Password-free removal is unavailable on this system. Protected apps use your administrator password; "
              "items stay recoverable in the Trash.");
}

}  // namespace
}  // namespace corvanta
