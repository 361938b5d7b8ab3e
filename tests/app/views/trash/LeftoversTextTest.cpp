/*
 * Checks the wording and the enabled states of the Trash pane as plain function results, with no
 * widget involved. Most tests run a table of inputs against expected values, with rows built by
 * item(). Together the cases cover which content a scan state leads to, how counts and sizes are
 * summed up, and what the buttons and tooltips say for a given selection.
 */
#include "app/views/trash/LeftoversText.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Name and path are fixed, so a case differs only in what it passes: a size that may be unknown,
// and an original location that is absent unless given.
LeftoverRow item(std::optional<std::int64_t> size, std::optional<std::string> origin = std::nullopt) {
    LeftoverRow row;
    row.name = "Item";
    row.path = "/home/me/.Trash/Item";
    row.sizeBytes = size;
    row.originalLocation = std::move(origin);
    return row;
}

// Running work wins even over a finished scan. Once idle, the scan state decides, and a finished
// scan splits on its rows: none gives empty, one gives manager.
TEST(LeftoversTextTest, TheStateDecidesThePaneInOrder) {
    const auto scanned = LeftoversScanState::scanned({{item(1)}});
    const auto empty = LeftoversScanState::scanned({});
    const struct {
        bool working;
        LeftoversScanState state;
        LeftoversContent expected;
    } cases[] = {
        {true, scanned, LeftoversContent::progress},
        {true, LeftoversScanState::notScanned(), LeftoversContent::progress},
        {false, LeftoversScanState::notScanned(), LeftoversContent::notScanned},
        {false, LeftoversScanState::accessDenied(), LeftoversContent::accessDenied},
        {false, empty, LeftoversContent::empty},
        {false, scanned, LeftoversContent::manager},
    };
    for (const auto& test : cases) EXPECT_EQ(leftoversContent(test.working, test.state), test.expected);
}

TEST(LeftoversTextTest, SummaryCountsTheWholeTrashWithKnownPositiveSizes) {
    EXPECT_EQ(summaryText({{item(1'200'000)}}), "1 item · 1.2 MB");
    // Unknown and negative sizes still count as items but add nothing: three items, yet the total
    // stays 1'200'000 bytes, or 1.2 MB in decimal units.
    EXPECT_EQ(summaryText({{item(1'200'000), item(std::nullopt), item(-5)}}), "3 items · 1.2 MB");
}

TEST(LeftoversTextTest, SelectToggleNamesWhatItWillDo) {
    // A partial selection (1 of 2) still offers to select the rest. With nothing shown the counts
    // are equal too, 0 and 0, but the label must stay Select All and be disabled.
    const struct {
        std::size_t shown;
        std::size_t shownSelected;
        SelectToggle expected;
    } cases[] = {
        {2, 1, {false, "Select All", "Select every item shown.", true}},
        {2, 2, {true, "Deselect All", "Clear the selection.", true}},
        {0, 0, {false, "Select All", "Select every item shown.", false}},
    };
    for (const auto& test : cases) EXPECT_EQ(selectToggle(test.shown, test.shownSelected), test.expected);
}

TEST(LeftoversTextTest, SortControlsNameKeyAndDirection) {
    EXPECT_EQ(sortMenuTitle(LeftoverSortKey::dateTrashed), "Sort: Date trashed");
    EXPECT_EQ(sortDirectionSymbol(LeftoverSortDirection::ascending), "arrow.up");
    EXPECT_EQ(sortDirectionSymbol(LeftoverSortDirection::descending), "arrow.down");
    EXPECT_EQ(sortDirectionHelp(LeftoverSortDirection::ascending), "Sorted ascending. Click to reverse (descending).");
    EXPECT_EQ(sortDirectionHelp(LeftoverSortDirection::descending), "Sorted descending. Click to reverse (ascending).");
}

// One row with an original location is enough to enable Put Back. An empty selection disables it
// as well, but keeps the ordinary help, since no chosen item is at fault.
TEST(LeftoversTextTest, ActionBarFollowsTheSelectedRows) {
    const std::string putBack = "Return the selected items to the folders they came from. Nothing is deleted.";
    const std::string cannot = "Some selected items have no saved original location, so macOS can't Put them back.";
    const struct {
        std::vector<LeftoverRow> selected;
        std::string summary;
        bool putBackEnabled;
        std::string putBackHelp;
        bool deleteEnabled;
    } cases[] = {
        {{}, "No items selected", false, putBack, false},
        {{item(340'000), item(std::nullopt)}, "2 selected · 340 KB", false, cannot, true},
        {{item(340'000), item(std::nullopt), item(0, "~/Downloads")}, "3 selected · 340 KB", true, putBack, true},
    };
    for (const auto& test : cases) {
        // The functions take references to rows, so this vector borrows from the case table, which
        // outlives it.
        const std::vector<std::reference_wrapper<const LeftoverRow>> selected(test.selected.begin(), test.selected.end());
        EXPECT_EQ(selectionSummary(selected), test.summary);
        EXPECT_EQ(putBackEnabled(selected), test.putBackEnabled) << test.summary;
        EXPECT_EQ(putBackHelp(selected), test.putBackHelp) << test.summary;
        EXPECT_EQ(deleteEnabled(selected), test.deleteEnabled) << test.summary;
    }
}

TEST(LeftoversTextTest, RowAndPillHelp) {
    auto row = item(10);
    EXPECT_EQ(triageHelp(row), "Review: no strong signals either way.");
    row.triageLane = TriageLane::likelyWanted;
    EXPECT_EQ(triageHelp(row), "Keep?: no strong signals either way.");
    // Once there are reasons, they replace the whole text, lane label included.
    row.triageReasons = {"Personal media", "Large folder"};
    EXPECT_EQ(triageHelp(row), "Personal media · Large folder");

    const Calendar utc = Calendar::fixedOffset(std::chrono::seconds(0));
    EXPECT_EQ(rowHelp(row, utc), "/home/me/.Trash/Item");
    // This is 14:07 UTC on 5 March 2024. The zero-offset calendar keeps the expected text the same
    // in every time zone.
    row.dateTrashed = Date(std::chrono::seconds(1'709'647'620));
    EXPECT_EQ(rowHelp(row, utc), "Moved to the Trash on 2024-03-05 14:07");
}

}  // namespace
}  // namespace corvanta
