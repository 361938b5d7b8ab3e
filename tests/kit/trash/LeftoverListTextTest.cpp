/*
 * Checks the text and the order in which leftover rows are presented: relative and absolute dates,
 * sizes, counts, sort keys, search and sorting. The current time and the calendar are passed in as
 * arguments, so the results follow from the values written here. Rows are built by a small helper
 * and compared by path, since several names differ only in case.
 */
#include <gtest/gtest.h>

#include "kit/trash/DateFormat.h"
#include "kit/trash/LeftoverArranger.h"
#include "kit/trash/LeftoverRowText.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

const Calendar utc = Calendar::fixedOffset(0s);

Date at(std::string_view iso) { return parseISO8601(iso).value(); }

TEST(DateFormatRelative, NamesDaysWeeksMonthsAndYears) {
    const Date now = at("2026-12-16T10:00:00Z");
    // The pairs sit on both sides of each change of unit. Weeks round down, so 13 days are 1 week
    // and 27 are 3. Months begin at 28 days and round to the nearest, 45 giving 1 and 46 giving 2.
    // At 351 days twelve months are nearer than eleven, so years begin, and 548 days round up to
    // 2.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Today"},          {1, "Yesterday"},       {2, "2 days ago"},      {6, "6 days ago"},
        {7, "1 week ago"},     {13, "1 week ago"},     {14, "2 weeks ago"},    {27, "3 weeks ago"},
        {28, "1 month ago"},   {30, "1 month ago"},    {45, "1 month ago"},    {46, "2 months ago"},
        {350, "11 months ago"}, {351, "1 year ago"},   {547, "1 year ago"},    {548, "2 years ago"},
        {3653, "10 years ago"},
    };
    for (const auto& [days, text] : cases)
        EXPECT_EQ(DateFormat::relativeTrashed(now - days * 24h, now, utc), text) << days;
    EXPECT_EQ(DateFormat::relativeTrashed(now + 50 * 24h, now, utc), "Today");
    // Two seconds apart, but midnight lies between them: calendar days count, not spans of 24
    // hours.
    EXPECT_EQ(DateFormat::relativeTrashed(at("2026-12-15T23:59:59Z"), at("2026-12-16T00:00:01Z"), utc), "Yesterday");
}

TEST(DateFormatDaysBetween, CountsCalendarDaysAndNeverNegative) {
    EXPECT_EQ(DateFormat::daysBetween(at("2026-12-15T23:00:00Z"), at("2026-12-16T01:00:00Z"), utc), 1);
    // The same two instants are 01:00 and 03:00 on one day when the zone is two hours ahead, so
    // the count falls from 1 to 0.
    EXPECT_EQ(DateFormat::daysBetween(at("2026-12-15T23:00:00Z"), at("2026-12-16T01:00:00Z"),
                                      Calendar::fixedOffset(2h)),
              0);
    // A start after the end gives 0, which is why future dates read as today.
    EXPECT_EQ(DateFormat::daysBetween(at("2026-12-17T00:00:00Z"), at("2026-12-16T00:00:00Z"), utc), 0);
}

TEST(DateFormatAbsolute, WritesTheWallClockOfTheZone) {
    // Seconds are cut off, not rounded: 14:07:59 stays 14:07.
    EXPECT_EQ(DateFormat::absolute(at("2024-03-05T14:07:59Z"), utc), "2024-03-05 14:07");
    EXPECT_EQ(DateFormat::absolute(at("2024-03-05T23:30:00Z"), Calendar::fixedOffset(1h)), "2024-03-06 00:30");
    // Expects the UTC text, so the current calendar must have no offset on this date where the
    // test runs.
    EXPECT_EQ(DateFormat::absolute(at("2024-03-05T14:07:00Z"), Calendar::current()), "2024-03-05 14:07");
}

TEST(LeftoverRowTexts, SizeDateAndTooltip) {
    const Date now = at("2026-12-16T10:00:00Z");
    LeftoverRow row;
    EXPECT_EQ(sizeText(row), "-");
    EXPECT_EQ(dateText(row, now, utc), "Date unknown");
    EXPECT_EQ(dateTooltip(row, utc), std::nullopt);

    // Zero is a known size and has its own text, unlike the missing size above.
    row.sizeBytes = 0;
    EXPECT_EQ(sizeText(row), "Zero KB");
    // Units are decimal: 1,500,000 bytes are 1.5 MB.
    row.sizeBytes = 1'500'000;
    EXPECT_EQ(sizeText(row), "1.5 MB");

    const std::vector<std::pair<Date, std::string>> dates = {
        {at("2026-12-16T22:00:00Z"), "Trashed today"},  // later today
        {now + 90 * 24h, "Trashed today"},
        {now - 24h, "Trashed yesterday"},
        {now - 3 * 24h, "Trashed 3 days ago"},
        {now - 7 * 24h, "Trashed 1 week ago"},
        {now - 60 * 24h, "Trashed 2 months ago"},
    };
    for (const auto& [date, text] : dates) {
        row.dateTrashed = date;
        EXPECT_EQ(dateText(row, now, utc), text);
    }
    row.dateTrashed = at("2024-03-05T14:07:00Z");
    EXPECT_EQ(dateTooltip(row, utc), "Moved to the Trash on 2024-03-05 14:07");
}

TEST(CountLabel, ChoosesSingularOrPlural) {
    EXPECT_EQ(countLabel(1, "item"), "1 item");
    EXPECT_EQ(countLabel(0, "item"), "0 items");
    // Exactly 1 is singular; a negative count takes the plural like zero does.
    EXPECT_EQ(countLabel(-1, "item"), "-1 items");
    EXPECT_EQ(countLabel(2, "entry", "entries"), "2 entries");
    EXPECT_EQ(countLabel(1, "entry", "entries"), "1 entry");
}

TEST(LeftoverSortKeys, RawValuesLabelsAndDefaultDirections) {
    std::vector<std::string> description;
    for (const auto key : leftover_sort::allKeys) {
        // Joins raw value, label and default direction for each key, so one comparison also fixes
        // the order in which the keys are listed.
        description.push_back(leftover_sort::rawValue(key) + "/" + leftover_sort::label(key) + "/" +
                              leftover_sort::rawValue(leftover_sort::defaultDirection(key)));
        EXPECT_EQ(leftover_sort::keyFromRawValue(leftover_sort::rawValue(key)), key);
    }
    EXPECT_EQ(description, (std::vector<std::string>{"size/Size/descending", "name/Name/ascending",
                                                     "dateTrashed/Date trashed/descending", "kind/Kind/ascending"}));
    // Raw values are case-sensitive, and Size is the label of this key, not its raw value.
    EXPECT_EQ(leftover_sort::keyFromRawValue("Size"), std::nullopt);
    EXPECT_EQ(leftover_sort::directionFromRawValue("ascending"), LeftoverSortDirection::ascending);
    EXPECT_EQ(leftover_sort::directionFromRawValue("up"), std::nullopt);
}

LeftoverRow row(std::string name, std::string path, std::optional<std::int64_t> size = std::nullopt,
                std::optional<Date> date = std::nullopt, std::string_view kind = "Other",
                std::optional<std::string> origin = std::nullopt) {
    return {.name = std::move(name), .path = path, .kindLabel = kind, .sizeBytes = size,
            .dateTrashed = date, .originalLocation = std::move(origin)};
}

std::vector<std::string> pathsOf(const std::vector<LeftoverRow>& rows) {
    std::vector<std::string> paths;
    for (const auto& r : rows) paths.push_back(r.path.str());
    return paths;
}

TEST(LeftoverArrangerSearch, MatchesNamesAndOriginalLocations) {
    const std::vector<LeftoverRow> rows = {
        row("MyDoc.pdf", "/t/1"), row("photo.png", "/t/2", {}, {}, "Image", "/Users/u/Documents"),
        row("song.mp3", "/t/3", {}, {}, "Audio", "/Users/u/Music"), row("ÉCOLE.txt", "/t/4")};
    // The query is trimmed and compared without regard to case. The first row matches by its name,
    // the second by the Documents folder it came from.
    EXPECT_EQ(pathsOf(LeftoverArranger::arrange(rows, "  DOC \n", LeftoverSortKey::name)),
              (std::vector<std::string>{"/t/1", "/t/2"}));
    // Case is folded for accented letters too, not just ASCII.
    EXPECT_EQ(pathsOf(LeftoverArranger::arrange(rows, "école", LeftoverSortKey::name)),
              std::vector<std::string>{"/t/4"});
    // A query of nothing but white space filters nothing out.
    EXPECT_EQ(LeftoverArranger::arrange(rows, " \t", LeftoverSortKey::name).size(), 4u);
}

TEST(LeftoverArrangerSort, KeepsUnknownValuesLastAndBreaksTiesAscending) {
    const Date day = at("2026-12-01T00:00:00Z");
    // Chosen for ties: b and c share a size, a and A differ only in case, and so do Image and
    // image. The row a2 has neither size nor date.
    const std::vector<LeftoverRow> rows = {
        row("b", "/t/b", 10, day, "Image"),          row("a", "/t/a2", std::nullopt, std::nullopt, "Archive"),
        row("A", "/t/a1", 30, day + 24h, "image"),  row("c", "/t/c", 10, day - 24h, "Document"),
    };
    using Key = LeftoverSortKey;
    using Direction = LeftoverSortDirection;
    struct Case {
        Key key;
        Direction direction;
        std::vector<std::string> paths;
    };
    // Reversing the direction reverses the key alone. Unknown values stay last both ways, b stays
    // before c at equal size, and a1 stays before a2 because their names tie and the path decides.
    const std::vector<Case> cases = {
        {Key::size, Direction::descending, {"/t/a1", "/t/b", "/t/c", "/t/a2"}},
        {Key::size, Direction::ascending, {"/t/b", "/t/c", "/t/a1", "/t/a2"}},
        {Key::dateTrashed, Direction::descending, {"/t/a1", "/t/b", "/t/c", "/t/a2"}},
        {Key::dateTrashed, Direction::ascending, {"/t/c", "/t/b", "/t/a1", "/t/a2"}},
        {Key::name, Direction::ascending, {"/t/a1", "/t/a2", "/t/b", "/t/c"}},
        {Key::name, Direction::descending, {"/t/c", "/t/b", "/t/a1", "/t/a2"}},
        {Key::kind, Direction::ascending, {"/t/a2", "/t/c", "/t/a1", "/t/b"}},
        {Key::kind, Direction::descending, {"/t/a1", "/t/b", "/t/c", "/t/a2"}},
    };
    for (const auto& c : cases) {
        const auto arranged = LeftoverArranger::arrange(rows, "", c.key, c.direction);
        EXPECT_EQ(pathsOf(arranged), c.paths) << leftover_sort::rawValue(c.key) << " " << leftover_sort::rawValue(c.direction);
        // Rows already in order, as a scan hands them over, stay as they are.
        EXPECT_EQ(pathsOf(LeftoverArranger::arrange(arranged, "", c.key, c.direction)), c.paths);
    }
    // Without a direction the key's default applies, which for size is descending, the first case.
    EXPECT_EQ(pathsOf(LeftoverArranger::arrange(rows, "", Key::size)), cases[0].paths);
}

}  // namespace
}  // namespace corvanta
