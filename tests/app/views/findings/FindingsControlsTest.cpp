/*
 * Checks the rules that decide which buttons above the findings list are shown, enabled and
 * explained, separately from the widgets that draw them. Counting functions first reduce the
 * findings to a few numbers, and findingsControls turns those numbers and the application's state
 * into one ControlState per button. Shown and enabled are independent, and a hidden button still
 * gets a full state. Fields left out of the input keep their defaults, so each test names only
 * what it is about.
 */
#include "app/views/findings/FindingsControls.h"
#include "testing/FindingsFixture.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using testing::makeFinding;

// Shared by two tests: one expects this tooltip, the other makes sure it does not appear when the
// application is not running.
constexpr const char* quitFirst = "Quit the application before selecting files for removal.";

// Of three safeToRemove items, /s2 is protected and /s3 needs an administrator, which leaves 1.
// Both probable leftovers are free of such limits and give 2. The quick selections thus never
// count something that needs extra approval.
TEST(FindingsControls, CountsLeaveOutProtectedAndAdministratorItems) {
    const std::vector<FileFinding> findings = {
        makeFinding({.path = "/s1", .confidence = FindingConfidence::safeToRemove}),
        makeFinding({.path = "/s2", .confidence = FindingConfidence::safeToRemove, .isProtectedLocation = true}),
        makeFinding({.path = "/s3", .confidence = FindingConfidence::safeToRemove, .requiresAdministrator = true}),
        makeFinding({.path = "/p1", .confidence = FindingConfidence::probablyLeftover}),
        makeFinding({.path = "/p2", .confidence = FindingConfidence::probablyLeftover}),
    };
    EXPECT_EQ(safeSelectableCount(findings), 1u);
    EXPECT_EQ(likelySafeSelectableCount(findings), 2u);
    EXPECT_TRUE(hasRemovableFinding(findings));
    // Neither an item in use nor a protected one is removable, so a list of just these gives the
    // same answer as the empty list below.
    EXPECT_FALSE(hasRemovableFinding({makeFinding({.path = "/u", .confidence = FindingConfidence::inUse}),
                                      makeFinding({.path = "/p", .isProtectedLocation = true})}));
    EXPECT_FALSE(hasRemovableFinding({}));
}

// At most one of the two quick selections is shown. Counts of 2 and 3 show the first button only;
// 0 and 3 let the likely one take over; 0 and 0 hide both.
TEST(FindingsControls, TheFirstQuickSelectionFollowsTheCounts) {
    struct Case {
        std::size_t safe;
        std::size_t likely;
        bool safeShown;
        bool likelyShown;
    };
    for (const auto& [safe, likely, safeShown, likelyShown] :
         std::vector<Case>{{2, 3, true, false}, {0, 3, false, true}, {0, 0, false, false}, {1, 0, true, false}}) {
        const auto controls = findingsControls({.safeSelectableCount = safe, .likelySafeSelectableCount = likely,
                                                .hasRemovableFinding = true});
        EXPECT_EQ(controls.selectSafe.shown, safeShown);
        EXPECT_EQ(controls.selectLikelySafe.shown, likelyShown);
        // Select All depends on hasRemovableFinding and not on the two counts, so it stays
        // available even at 0 and 0.
        EXPECT_TRUE(controls.selectAll.shown);
        EXPECT_TRUE(controls.selectAll.enabled);
    }
}

TEST(FindingsControls, ARunningApplicationDisablesTheSelectionButtonsOnly) {
    const auto controls = findingsControls({.isApplicationRunning = true, .safeSelectableCount = 1,
                                            .likelySafeSelectableCount = 1, .hasRemovableFinding = true,
                                            .selectedCount = 1, .showsResetToDefaults = true});
    // The likely button is hidden here because the first count is 1, yet its state is still filled
    // in and follows the running application.
    for (const auto* state : {&controls.selectSafe, &controls.selectLikelySafe, &controls.selectAll}) {
        EXPECT_FALSE(state->enabled);
        EXPECT_EQ(state->tooltip, quitFirst);
    }
    // Clear and Move to Trash stay enabled, so a selection made earlier can still be dropped or
    // taken to the confirmation.
    EXPECT_TRUE(controls.clear.enabled);
    EXPECT_TRUE(controls.moveToTrash.enabled);
    EXPECT_EQ(controls.reset, (ControlState{true, true,
                                            "Reset to Defaults: move this app's settings and support files to the "
                                            "Trash so it opens as if newly installed. The app itself stays installed. "
                                            "Nothing is permanently deleted; everything is recoverable from the "
                                            "Trash."}));
}

// Select All is disabled in place rather than hidden. Its tooltip must give a different reason,
// since telling the user to quit an application that is not running would mislead.
TEST(FindingsControls, SelectAllNeedsARemovableFinding) {
    const auto controls = findingsControls({.hasRemovableFinding = false});
    EXPECT_TRUE(controls.selectAll.shown);
    EXPECT_FALSE(controls.selectAll.enabled);
    EXPECT_NE(controls.selectAll.tooltip, quitFirst);
    EXPECT_FALSE(controls.reset.shown);
}

// Work in progress blocks the move but not clearing. The third case shows it: 2 items selected
// while working leaves Clear enabled and the move disabled, with a tooltip that still names the 2
// items.
TEST(FindingsControls, ClearAndMoveToTrashFollowTheSelection) {
    struct Case {
        std::size_t selected;
        bool working;
        bool clearEnabled;
        bool moveEnabled;
        const char* moveHelp;
        const char* count;
    };
    for (const auto& c : std::vector<Case>{
             {0, false, false, false, "Move Selected to Trash: select at least one removable item first.",
              "0 selected"},
             {1, false, true, true,
              "Move Selected to Trash: review a confirmation before moving 1 selected item to Trash.", "1 selected"},
             {2, true, true, false,
              "Move Selected to Trash: review a confirmation before moving 2 selected items to Trash.", "2 selected"},
         }) {
        const auto controls = findingsControls({.selectedCount = c.selected, .isWorking = c.working});
        EXPECT_EQ(controls.clear.enabled, c.clearEnabled);
        EXPECT_EQ(controls.clear.tooltip, "Deselect every file without changing anything on disk.");
        EXPECT_EQ(controls.moveToTrash.enabled, c.moveEnabled);
        EXPECT_EQ(controls.moveToTrash.tooltip, c.moveHelp);
        EXPECT_EQ(controls.selectionCount, c.count);
    }
}

// The arrow shows the current direction, while the help names both the current one and the one a
// click would lead to.
TEST(FindingsControls, SortBarTexts) {
    EXPECT_EQ(sortMenuTitle(FindingSortKey::dateModified), "Sort: Date modified");
    EXPECT_EQ(sortDirectionSymbol(FindingSortDirection::descending), "arrow.down");
    EXPECT_EQ(sortDirectionSymbol(FindingSortDirection::ascending), "arrow.up");
    EXPECT_EQ(sortDirectionHelp(FindingSortDirection::descending), "Sorted descending. Click to reverse (ascending).");
    EXPECT_EQ(sortDirectionHelp(FindingSortDirection::ascending), "Sorted ascending. Click to reverse (descending).");
}

}  // namespace
}  // namespace corvanta
