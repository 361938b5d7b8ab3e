/*
 * Exercises the scrolling list that shows group headers and finding rows but builds widgets only
 * for what is in view. Each test shows the list at a fixed size and waits for the window before
 * calling setGroups, because the viewport height decides which entries are built. Selection and
 * expansion are then checked through the rows that exist at that moment.
 */
#include "app/views/findings/FindingRow.h"
#include "app/views/findings/FindingsList.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/UiDump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Built entries mix headers and rows; the cast keeps the rows in their order from top to bottom.
// Fetch them again after scrolling or regrouping, since the list may have replaced the widgets.
std::vector<FindingRow*> builtRows(const FindingsList& list) {
    std::vector<FindingRow*> rows;
    for (QWidget* widget : list.builtEntries())
        if (auto* row = qobject_cast<FindingRow*>(widget)) rows.push_back(row);
    return rows;
}

TEST(FindingsList, BuildsOnlyTheRowsOnScreenOfAThousandsLongList) {
    const auto snapshot = testing::largeFindingsSnapshot(5'000);
    FindingsList list({});
    list.resize(700, 500);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setGroups(sortedFindingGroups(snapshot.findings, FindingSortKey::recommended, FindingSortDirection::descending));
    const auto onScreen = list.builtEntries().size();
    // The content check below expects more than 20 pixels per finding, so a 500-pixel view has
    // room for about 25 entries. The limit of 40 leaves some margin and is still far from 5'000.
    EXPECT_GT(onScreen, 5u);
    EXPECT_LT(onScreen, 40u);
    EXPECT_GT(list.contentHeight(), 5'000 * 20);

    // Jumping straight to the end skips the entries between. The last built row must then be the
    // last finding, and the number of widgets must stay small.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    const auto rows = builtRows(list);
    ASSERT_FALSE(rows.empty());
    const auto& lastGroup = list.groups().back();
    EXPECT_EQ(rows.back()->finding().id, lastGroup.findings.back().id);
    EXPECT_LT(list.builtEntries().size(), 40u);
}

TEST(FindingsList, ShowsHeadersWithSummariesAndFollowsTheSelection) {
    const auto snapshot = testing::detailFixtureSnapshot(false);
    std::vector<std::string> toggled;
    FindingsList list({.onToggle = [&toggled](const FileFinding& finding) { toggled.push_back(finding.id); },
                       .onTurnOff = {}});
    // The height of 2'000 fits the entire fixture, so the count below can expect every finding and
    // every header to be built.
    list.resize(800, 2'000);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setGroups(cvGroupedFindings(snapshot.findings));
    EXPECT_EQ(list.builtEntries().size(), snapshot.findings.size() + list.groups().size());
    const QString dump = uiDump(list);
    EXPECT_TRUE(dump.contains("corvanta::TintedLabel \"APPLICATION\""));
    EXPECT_TRUE(dump.contains("corvanta::TintedLabel \"1 \u00B7 52.4 MB\""));
    EXPECT_TRUE(dump.contains("corvanta::TintedLabel \"LAUNCH & LOGIN ITEMS\""));
    EXPECT_FALSE(dump.contains("findingRow.turnOff"));  // no turn-off action given

    const std::string cacheID = snapshot.findings[1].id;
    // Selection goes by finding id, and rows that already exist must pick it up without another
    // setGroups.
    list.setSelection({cacheID});
    for (const FindingRow* row : builtRows(list)) EXPECT_EQ(row->isSelected(), row->finding().id == cacheID);
    builtRows(list)[1]->findChild<QAbstractButton*>("findingRow.tick")->click();
    EXPECT_EQ(toggled.size(), 1u);
}

TEST(FindingsList, ExpansionSurvivesRegroupingAndMovesTheRowsBelow) {
    const auto snapshot = testing::detailFixtureSnapshot(false);
    FindingsList list({});
    list.resize(800, 2'000);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setGroups(cvGroupedFindings(snapshot.findings));
    const int before = list.contentHeight();
    FindingRow* first = builtRows(list)[0];
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_GT(list.contentHeight(), before);
    const int expanded = list.contentHeight();
    // Regrouping under another sort order must carry the open row over. An unchanged content
    // height shows that the expanded height was counted again.
    list.setGroups(sortedFindingGroups(snapshot.findings, FindingSortKey::name, FindingSortDirection::ascending));
    QApplication::processEvents();
    EXPECT_EQ(list.contentHeight(), expanded);
    EXPECT_TRUE(builtRows(list)[0]->isExpanded());
}

}  // namespace
}  // namespace corvanta
