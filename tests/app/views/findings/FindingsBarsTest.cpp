/*
 * Drives the three bars around the findings list as widgets: the sort bar, the top bands and the
 * control row. The sort bar keeps its own key and direction and announces changes through a
 * callback. The other two hold no decisions: their show methods take a prepared value, from
 * TopBandsInput::of or findingsControls, and can be called again to replace what was shown before.
 * The tests click buttons by object name and read the outcome from callbacks, the clipboard or a
 * text dump.
 */
#include "app/views/findings/FindingsControlRow.h"
#include "app/views/findings/FindingsSortBar.h"
#include "app/views/findings/FindingsTopBands.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/UiDump.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Returns the text of the first checked menu entry, or an empty string when none is checked, so a
// lost check mark shows up as a failed comparison.
QString checkedItem(const FindingsSortBar& bar) {
    for (const QAction* item : bar.menu()->actions())
        if (item->isChecked()) return item->text();
    return {};
}

TEST(FindingsSortBar, ChoosingAKeyGivesItsDefaultDirectionAgainAndAgain) {
    int changes = 0;
    // The callback carries no arguments; a listener reads the new state from sortKey and
    // sortDirection.
    FindingsSortBar bar([&changes] { ++changes; });
    EXPECT_EQ(bar.sortKey(), FindingSortKey::recommended);
    EXPECT_EQ(bar.sortDirection(), FindingSortDirection::descending);
    EXPECT_EQ(uiDump(bar).toStdString(),
              "corvanta::FindingsSortBar\n"
              "  corvanta::CVButton #findings.sortMenu \"Sort: Recommended\" symbol=arrow.up.arrow.down "
              "tooltip=\"Change how these items are sorted.\"\n"
              "  corvanta::SymbolButton #findings.sortDirection symbol=arrow.down tooltip=\"Sorted descending. Click "
              "to reverse (ascending).\"\n");
    EXPECT_EQ(checkedItem(bar), "Recommended");

    // Entries are reached by position, so the order of the menu is part of what this test relies
    // on: 1 is Name and 2 is Size.
    bar.menu()->actions()[1]->trigger();  // Name
    EXPECT_EQ(bar.sortKey(), FindingSortKey::name);
    EXPECT_EQ(bar.sortDirection(), FindingSortDirection::ascending);
    EXPECT_EQ(checkedItem(bar), "Name");
    // The button reverses the direction and leaves the key alone, which puts Name into a direction
    // that is not its default.
    bar.findChild<QAbstractButton*>("findings.sortDirection")->click();
    EXPECT_EQ(bar.sortDirection(), FindingSortDirection::descending);
    EXPECT_EQ(bar.findChild<QAbstractButton*>("findings.sortDirection")->toolTip(),
              "Sorted descending. Click to reverse (ascending).");
    // Name is already checked here, so its check mark does not change. The bar must therefore
    // react to the choice itself and not to a change of the checked state.
    bar.menu()->actions()[1]->trigger();  // Name again undoes the flip
    EXPECT_EQ(bar.sortDirection(), FindingSortDirection::ascending);
    bar.menu()->actions()[2]->trigger();  // Size
    EXPECT_EQ(bar.sortDirection(), FindingSortDirection::descending);
    EXPECT_EQ(bar.findChild<QAbstractButton*>("findings.sortMenu")->text(), "Sort: Size");
    // Four actions, four calls: Name, the reversal, Name again and Size. Choosing the current key
    // counts as well.
    EXPECT_EQ(changes, 4);
}

TEST(FindingsTopBands, ShowsEachBandOnlyUnderItsCondition) {
    FindingsTopBands bands;
    auto snapshot = testing::detailFixtureSnapshot(true);
    // Every band has its reason to appear at once: the application runs, two background items run,
    // a cask token is known and the second argument lets the components through.
    bands.show(TopBandsInput::of(snapshot, true, {"com.example.editor.agent", "com.example.editor.helper"}, "editor"));
    const QString dump = uiDump(bands);
    EXPECT_TRUE(dump.contains("#findings.quitNotice tooltip=\"Removal is disabled while the selected application is "
                              "running.\""));
    EXPECT_TRUE(dump.contains("\"2 background items still running - will be paused before Editor is moved to "
                              "Trash.\""));
    EXPECT_TRUE(dump.contains("\"brew uninstall --cask editor\""));
    EXPECT_TRUE(dump.contains("#findings.componentsBand"));
    // The closing quote directly after the entry shows that the label holds this one line. Of the
    // nine findings only the launch agent is listed, which agrees with the "(1)" checked next.
    EXPECT_TRUE(dump.contains("#findings.componentLines \"com.example.editor.agent.plist \u2014 Launch Agent\"\n"));
    EXPECT_TRUE(dump.contains("\"(1)\""));

    bands.findChild<QAbstractButton*>("findings.copyBrewCommand")->click();
    // The clipboard must hold the bare command, ready to paste, without the quotes seen in the
    // dump.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "brew uninstall --cask editor");

    snapshot.isApplicationRunning = false;
    // The same object is shown again with all the reasons taken away. This catches bands left over
    // from the earlier call, which a fresh object would not reveal.
    bands.show(TopBandsInput::of(snapshot, false, {}, std::nullopt));
    const QString quiet = uiDump(bands);
    for (const char* absent : {"quitNotice", "runningBand", "homebrewBand", "componentsBand"})
        EXPECT_FALSE(quiet.contains(absent)) << absent;
    // The identity chips have no such condition and must survive the second call.
    EXPECT_TRUE(quiet.contains("\"9 matches\""));

    // A token Homebrew never writes is shown as it is, but its command cannot be copied.
    bands.show(TopBandsInput::of(snapshot, false, {}, "editor; rm -rf ~"));
    EXPECT_TRUE(uiDump(bands).contains("\"brew uninstall --cask editor; rm -rf ~\""));
    EXPECT_FALSE(bands.findChild<QAbstractButton*>("findings.copyBrewCommand")->isEnabled());
}

TEST(FindingsTopBands, ManyComponentsScrollInsideTheBand) {
    auto snapshot = testing::detailFixtureSnapshot(false);
    // Forty launch daemons join the launch agent that the fixture already contains, giving 41
    // components.
    for (int index = 0; index < 40; ++index)
        snapshot.findings.push_back(testing::makeFinding(
            {.path = "/Library/LaunchDaemons/com.example.d" + std::to_string(index) + ".plist",
             .kind = FindingKind::launchDaemon}));
    FindingsTopBands bands;
    bands.show(TopBandsInput::of(snapshot, true, {}, std::nullopt));
    const auto* scroll = bands.findChild<QWidget*>("findings.componentScroll");
    ASSERT_NE(scroll, nullptr);
    const auto* lines = bands.findChild<QWidget*>("findings.componentLines");
    // The full text must be more than four times as high as its viewport. With 41 lines that
    // leaves roughly ten in view, so a long list cannot push the findings off the window.
    EXPECT_LT(scroll->height() * 4, lines->height());
    EXPECT_EQ(lines->property("text").toString().count('\n'), 40);  // 41 lines: every component stays listed
}

TEST(FindingsControlRow, ShowsTheControlsItIsGivenAndCallsTheirActions) {
    std::vector<std::string> calls;
    // Makes one callback per name. The inner lambda copies the name, because the parameter is gone
    // once note returns, but refers to the shared list so that calls from all the buttons land in
    // it in order.
    const auto note = [&calls](std::string name) { return [&calls, name] { calls.push_back(name); }; };
    // The actions are given by position, so two swapped entries would still compile. The recorded
    // names below are what reveals a mix-up.
    FindingsControlRow row({note("safe"), note("likely"), note("all"), note("clear"), note("reset"), note("trash")});
    // With no safeToRemove items and two probable leftovers, Select Likely-Safe takes the place of
    // the first button. Neither that first button nor Reset appears in the dump.
    row.show(findingsControls({.safeSelectableCount = 0, .likelySafeSelectableCount = 2, .hasRemovableFinding = true,
                               .selectedCount = 1}),
             "Selected: 3 KB (support files)");
    EXPECT_EQ(uiDump(row).toStdString(),
              "corvanta::FindingsControlRow #findings.controls\n"
              "  corvanta::CVButton #findings.selectLikelySafe \"Select Likely-Safe\" tooltip=\"Select only the "
              "'Probably Leftover' items - strong-evidence leftovers. 'Review' items stay unselected so you can look "
              "them over first. Nothing moves until you confirm.\"\n"
              "  corvanta::CVButton #findings.selectAll \"Select All\" tooltip=\"Select every removable item, including "
              "Review-tier matches and administrator-required (root-owned, e.g. Mac App Store) apps. Never selects "
              "running or system-protected items. You still confirm before anything moves, and the confirmation "
              "plainly flags any item that needs administrator rights.\"\n"
              "  corvanta::CVButton #findings.clear \"Clear\" tooltip=\"Deselect every file without changing anything "
              "on disk.\"\n"
              "  QWidget #findings.summary\n"
              "    corvanta::TintedLabel #findings.selectionCount \"1 selected\"\n"
              "    corvanta::TintedLabel #findings.sizeLine \"Selected: 3 KB (support files)\" tooltip=\"Total allocated "
              "size of the selected items, split into the app bundle and its support files. Directory totals may not "
              "include every nested file.\"\n"
              "  corvanta::CVButton #findings.moveToTrash \"Move Selected to Trash\" symbol=trash.fill "
              "tooltip=\"Move Selected to Trash: review a confirmation before moving 1 selected item to Trash.\"\n");
    for (const char* name : {"findings.selectLikelySafe", "findings.selectAll", "findings.clear", "findings.moveToTrash"})
        row.findChild<QAbstractButton*>(name)->click();
    // The calls skip "safe" and "reset", whose buttons are not shown, so an action attached one
    // place off would be noticed.
    EXPECT_EQ(calls, (std::vector<std::string>{"likely", "all", "clear", "trash"}));

    // Without a size text the label must go away and not stay behind empty. The selected count is
    // left at its default of 0, which disables the Trash button and changes its tooltip.
    row.show(findingsControls({.showsResetToDefaults = true}), std::nullopt);
    const QString empty = uiDump(row);
    EXPECT_FALSE(empty.contains("sizeLine"));
    EXPECT_TRUE(empty.contains("#findings.reset \"Reset\u2026\" symbol=arrow.counterclockwise"));
    EXPECT_TRUE(empty.contains("#findings.moveToTrash \"Move Selected to Trash\" symbol=trash.fill tooltip=\"Move "
                               "Selected to Trash: select at least one removable item first.\" disabled"));
}

}  // namespace
}  // namespace corvanta
