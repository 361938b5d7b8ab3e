/*
 * Checks how clicks and the select-all toggle change a selection of leftover rows, and how the
 * list model reports it. A selection is a set of row ids plus an optional anchor, the row from
 * which shift-clicks extend. The selection functions take the old value and the ids in shown order
 * and return a new value, so the tests chain results. Rows that a search hides may stay selected,
 * and several cases pin down what happens to them.
 */
#include "app/views/trash/LeftoversSelection.h"

#include "app/views/trash/LeftoversListModel.h"
#include "kit/trash/LeftoverArranger.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Ids = std::vector<std::string>;

// One click: the selection before it, the ids on screen, the clicked id with its modifiers, and
// the expected result. Selections are written as the ids first, then the anchor.
struct ClickCase {
    const char* what;
    LeftoversSelection before;
    // The order counts, since a shift-click spans neighbours in this list and not in the alphabet:
    // with e, a, c shown, going from e to c takes in a.
    Ids shown;
    std::string target;
    bool shift;
    bool command;
    LeftoversSelection after;
};

TEST(LeftoversSelectionTest, ClicksFollowTheirModifiers) {
    const Ids abcde = {"a", "b", "c", "d", "e"};
    const ClickCase cases[] = {
        {"plain click replaces", {{"a", "b"}, "a"}, abcde, "c", false, false, {{"c"}, "c"}},
        {"command-click adds and anchors", {{"a"}, "a"}, abcde, "c", false, true, {{"a", "c"}, "c"}},
        {"command-click removes and anchors", {{"a", "c"}, "a"}, abcde, "c", false, true, {{"a"}, "c"}},
        {"shift without anchor takes the row", {{}, std::nullopt}, abcde, "c", true, false, {{"c"}, "c"}},
        {"shift extends forward", {{"b"}, "b"}, abcde, "d", true, false, {{"b", "c", "d"}, "b"}},
        {"shift extends backward", {{"d"}, "d"}, abcde, "b", true, false, {{"b", "c", "d"}, "d"}},
        {"shift never deselects", {{"a", "e"}, "b"}, abcde, "c", true, false, {{"a", "b", "c", "e"}, "b"}},
        {"shift with a hidden anchor takes the row", {{"z"}, "z"}, abcde, "c", true, false, {{"c", "z"}, "z"}},
        {"shift wins over command", {{"b"}, "b"}, abcde, "c", true, true, {{"b", "c"}, "b"}},
        {"shift follows the shown order", {{"e"}, "e"}, {"e", "a", "c"}, "c", true, false, {{"a", "c", "e"}, "e"}},
    };
    for (const auto& test : cases) {
        // rowClick folds the two modifiers into one kind of click, with shift winning when both
        // are held. The case's text is printed on failure, because all cases share this one check.
        const auto after = selection::clicked(test.before, test.shown, test.target, rowClick(test.shift, test.command));
        EXPECT_EQ(after, test.after) << test.what;
    }
}

TEST(LeftoversSelectionTest, SuccessiveShiftClicksExtendFromTheSameAnchor) {
    const Ids shown = {"a", "b", "c", "d", "e"};
    auto selection = selection::clicked({}, shown, "b", RowClick::plain);
    selection = selection::clicked(selection, shown, "d", RowClick::extend);
    // The anchor is still b, not d, so this click spans a to b. It adds a and leaves c and d
    // selected, as extending never deselects.
    selection = selection::clicked(selection, shown, "a", RowClick::extend);
    EXPECT_EQ(selection, (LeftoversSelection{{"a", "b", "c", "d"}, "b"}));
}

LeftoverRow namedRow(const std::string& name, const std::string& origin) {
    LeftoverRow row;
    // The path doubles as the row's id, which is why the expected ids below start with "/T/".
    row.path = "/T/" + name;
    row.name = name;
    row.originalLocation = origin;
    return row;
}

TEST(LeftoversSelectionTest, ShiftClickSpansOnlyTheRowsASortedSearchShows) {
    const std::vector<LeftoverRow> rows = {namedRow("alpha", "~/Downloads"), namedRow("Bravo", "~/Desktop"),
                                           namedRow("charlie", "~/Downloads"), namedRow("Delta", "~/Downloads"),
                                           namedRow("echo", "~/Documents")};
    Ids shown;
    // The search ignores the surrounding spaces and the case, so Bravo and echo drop out. The
    // names sort without regard to case too; descending by bytes, Delta would come last instead of
    // first.
    for (const auto& row : LeftoverArranger::arrange(rows, " downloads ", LeftoverSortKey::name,
                                                     LeftoverSortDirection::descending))
        shown.emplace_back(row.id());
    ASSERT_EQ(shown, (Ids{"/T/Delta", "/T/charlie", "/T/alpha"}));
    auto selection = selection::clicked({}, shown, "/T/Delta", RowClick::plain);
    selection = selection::clicked(selection, shown, "/T/alpha", RowClick::extend);
    // Bravo lies between alpha and Delta in the unsorted rows but stays unselected, because the
    // span runs over the shown ids.
    EXPECT_EQ(selection.selectedIDs, (RowIDs{"/T/Delta", "/T/charlie", "/T/alpha"}));
}

TEST(LeftoversSelectionTest, SelectAllThenDeselectAllTouchOnlyTheShownRows) {
    const LeftoversSelection hiddenSelected{{"hidden"}, "hidden"};
    const Ids shown = {"a", "b"};
    // Not all shown rows are selected yet, so the toggle adds them and keeps both the hidden id
    // and the anchor.
    const auto all = selection::allToggled(hiddenSelected, shown);
    EXPECT_EQ(all, (LeftoversSelection{{"a", "b", "hidden"}, "hidden"}));
    // Now both shown rows are selected, so the same call removes them. The hidden id survives,
    // while the anchor is cleared even though it names that id.
    const auto none = selection::allToggled(all, shown);
    EXPECT_EQ(none, (LeftoversSelection{{"hidden"}, std::nullopt}));
    EXPECT_EQ(selection::allToggled({}, {}), LeftoversSelection{});
}

TEST(LeftoversListModelTest, ShowsPositionsOfTheSharedRowsAndOnlyShownRowsCountAsSelected) {
    const auto rows = std::make_shared<const std::vector<LeftoverRow>>(
        std::vector{namedRow("a", "x"), namedRow("b", "x"), namedRow("c", "x")});
    LeftoversListModel model(Calendar::fixedOffset(std::chrono::seconds(0)));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The numbers are positions in the shared vector, in display order: model row 0 shows "c" and
    // row 1 shows "a", while "b" is left out.
    model.setRows(rows, {2, 0}, Date{});
    // Of these ids one is shown, one exists but is not shown, and one belongs to no row, so a
    // single row may count as selected.
    model.setSelection({"/T/a", "/T/b", "/T/gone"});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0).data().toString(), "c");
    EXPECT_FALSE(model.index(0).data(LeftoversListModel::SelectedRole).toBool());
    EXPECT_TRUE(model.index(1).data(LeftoversListModel::SelectedRole).toBool());
    const ShownIDs shown = model.shownIDs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "/T/c");
    EXPECT_EQ(shown[1], "/T/a");
    const auto selected = model.selectedRows();
    ASSERT_EQ(selected.size(), 1u);
    // The entries refer to rows instead of holding them, so the shared vector has to outlive the
    // result.
    EXPECT_EQ(selected[0].get().name, "a");
    // Empty positions clear the list although the vector still holds three rows.
    model.setRows(rows, {}, Date{});
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace corvanta
