/*
 * Checks the wording that the history view shows for an uninstall record: service lines, operation
 * lines, moved counts, rescan lines and dates. The tests build plain record values, pass them to
 * free functions and compare the returned text or line struct as a whole, so a changed symbol,
 * tint or sentence fails too. No window or model is involved. The tests share no state apart from
 * the helper that builds a service operation.
 */
#include "app/views/history/HistoryText.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Builds one operation with a fixed identifier, so that the cases differ just in registration,
// pausing and error. Leaving out the error stores no error at all, which is a different case from
// an error with text.
BackgroundServiceOperation service(bool wasRegistered, bool paused, std::optional<std::string> error = std::nullopt) {
    BackgroundServiceOperation operation;
    operation.serviceIdentifier = "com.example.helper";
    operation.wasRegistered = wasRegistered;
    operation.paused = paused;
    operation.errorDescription = std::move(error);
    return operation;
}

// The cases fix the order of precedence. A paused service gets the pause detail even when an error
// is stored, so "ignored" must not appear. Otherwise a stored error is shown as it stands, and
// without one the text depends on whether the service was registered.
TEST(HistoryTextTest, ServiceLinesByWhatHappened) {
    const std::string pausedDetail =
        "Related user background service paused before removal. Its persistent registration may still require review "
        "in System Settings.";
    const std::string notPausedHelp = "This background service was not active or could not be paused.";
    const struct {
        BackgroundServiceOperation operation;
        ServiceLine expected;
    } cases[] = {
        {service(true, true, "ignored"),
         {"pause.circle.fill", LineTint::blue, "This related background service was paused before removal.",
          "com.example.helper", pausedDetail}},
        {service(true, false, "launchctl failed"),
         {"info.circle", LineTint::secondary, notPausedHelp, "com.example.helper", "launchctl failed"}},
        {service(true, false),
         {"info.circle", LineTint::secondary, notPausedHelp, "com.example.helper",
          "Background service could not be paused."}},
        {service(false, false),
         {"info.circle", LineTint::secondary, notPausedHelp, "com.example.helper",
          "Background service was not registered at removal time."}},
    };
    for (const auto& test : cases) EXPECT_EQ(serviceLine(test.operation), test.expected);
}

// The record grows step by step: no list, an empty list, one unregistered service, then a
// registered one. The last service was not paused, which shows that registration alone decides and
// that one registered service among several is enough.
TEST(HistoryTextTest, LoginItemsButtonWhenAnyServiceWasRegistered) {
    UninstallRecord record;
    EXPECT_FALSE(showsLoginItemsButton(record));
    record.backgroundServiceOperations = std::vector<BackgroundServiceOperation>{};
    EXPECT_FALSE(showsLoginItemsButton(record));
    record.backgroundServiceOperations->push_back(service(false, false));
    EXPECT_FALSE(showsLoginItemsButton(record));
    record.backgroundServiceOperations->push_back(service(true, false));
    EXPECT_TRUE(showsLoginItemsButton(record));
}

// A moved item fills the trash destination and leaves the error empty; a failed one does the
// reverse. The closing list follows suit: name, original path and trashed path after a move, but
// just name and original path after a failure.
TEST(HistoryTextTest, OperationLines) {
    TrashOperation moved;
    moved.originalURL = FileURL::fromPath("/Users/me/Library/Caches/x");
    moved.trashedURL = FileURL::fromPath("/Users/me/.Trash/x");
    moved.succeeded = true;
    EXPECT_EQ(operationLine(moved), (OperationLine{"checkmark.circle.fill", LineTint::green,
                                                   "This item was moved to Trash successfully.",
                                                   "/Users/me/Library/Caches/x", "Trash: /Users/me/.Trash/x", {},
                                                   {"x", "/Users/me/Library/Caches/x", "/Users/me/.Trash/x"}}));
    TrashOperation failed;
    failed.originalURL = FileURL::fromPath("/Library/x");
    failed.errorDescription = "Permission denied.";
    EXPECT_EQ(operationLine(failed),
              (OperationLine{"xmark.octagon.fill", LineTint::red,
                             "This item was not moved; expand the details to read the error.", "/Library/x", {},
                             "Permission denied.", {"x", "/Library/x"}}));
}

// A missing snapshot gives no line, while a snapshot without findings gives a line with a zero
// count. The follow-up flag turns true as soon as something came back: 0 matches give false, 1
// match gives true and the singular word.
TEST(HistoryTextTest, RowAndRescanLines) {
    UninstallRecord record;
    EXPECT_EQ(movedText(record), "0/0 moved");
    record.operations.resize(3);
    record.operations[0].succeeded = true;
    EXPECT_EQ(movedText(record), "1/3 moved");

    EXPECT_EQ(checkAfterRemovalText(record), std::nullopt);
    EXPECT_EQ(followUpLine(record), std::nullopt);
    record.postRemovalSnapshot = AnalysisSnapshot{};
    record.postRemovalSnapshot->findings.resize(5);
    EXPECT_EQ(checkAfterRemovalText(record), "Check after removal: 5 matches left");
    record.followUpSnapshot = AnalysisSnapshot{};
    EXPECT_EQ(followUpLine(record), (FollowUpLine{"Follow-up rescan (~20s later): 0 matches came back", false}));
    record.followUpSnapshot->findings.resize(1);
    EXPECT_EQ(followUpLine(record), (FollowUpLine{"Follow-up rescan (~20s later): 1 match came back", true}));
}

// 1,709,647,620 is 14:07 UTC on March 5, 2024, and 1,709,597,000 is 200 seconds after midnight,
// which must read 12:03 AM and not 0:03. The last value is noon UTC; thirteen hours earlier is 11
// PM on the day before, so the calendar's offset has to move the date as well as the hour.
TEST(HistoryTextTest, RecordDatesAreAbbreviatedWithAShortTime) {
    const Calendar utc = Calendar::fixedOffset(std::chrono::seconds(0));
    EXPECT_EQ(recordDateText(Date(std::chrono::seconds(1'709'647'620)), utc), "Mar 5, 2024 at 2:07 PM");
    EXPECT_EQ(recordDateText(Date(std::chrono::seconds(1'709'597'000)), utc), "Mar 5, 2024 at 12:03 AM");
    EXPECT_EQ(recordDateText(Date(std::chrono::seconds(1'709'640'000)), Calendar::fixedOffset(std::chrono::hours(-13))),
              "Mar 4, 2024 at 11:00 PM");
}

}  // namespace
}  // namespace corvanta
