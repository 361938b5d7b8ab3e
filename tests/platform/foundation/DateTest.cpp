/*
 * Checks the conversions between Date, seconds counted from the start of 2001, and ISO 8601 text.
 * Values beyond what Date can hold are clamped to its ends by both the numeric and the text route,
 * and malformed text gives no date.
 */
#include "platform/foundation/Date.h"

#include <limits>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(DateCodecs, ReferenceDateIsTheStartOf2001) {
    const Date reference = dateFromReferenceSeconds(0);
    EXPECT_EQ(formatISO8601(reference), "2001-01-01T00:00:00Z");
    EXPECT_DOUBLE_EQ(secondsSinceReferenceDate(dateFromReferenceSeconds(123.5)), 123.5);
}

TEST(DateCodecs, OutOfRangeSecondsSaturateInsteadOfOverflowing) {
    const Date far = dateFromReferenceSeconds(1e300);
    // 8e9 seconds, about 253 years, still fits, whereas 1e12 is already clamped to the same date
    // as 1e300. NaN has no place in any order and becomes the reference date.
    EXPECT_GT(far, dateFromReferenceSeconds(8e9));
    EXPECT_EQ(far, dateFromReferenceSeconds(1e12));
    EXPECT_LT(dateFromReferenceSeconds(-1e300), dateFromReferenceSeconds(-8e9));
    EXPECT_EQ(dateFromReferenceSeconds(std::numeric_limits<double>::quiet_NaN()), dateFromReferenceSeconds(0));
}

TEST(DateCodecs, ISO8601YearsOutsideTheClockSaturate) {
    const auto late = parseISO8601("9999-12-31T23:59:59Z");
    const auto early = parseISO8601("0001-01-01T00:00:00.5+01:00");
    ASSERT_TRUE(late && early);
    EXPECT_EQ(*late, dateFromReferenceSeconds(1e300));
    EXPECT_EQ(*early, dateFromReferenceSeconds(-1e300));
    // These two years lie just inside the range, so they must survive the round trip unclamped.
    EXPECT_EQ(formatISO8601(*parseISO8601("2261-01-01T00:00:00Z")), "2261-01-01T00:00:00Z");
    EXPECT_EQ(formatISO8601(*parseISO8601("1679-01-01T00:00:00Z")), "1679-01-01T00:00:00Z");
}

TEST(DateCodecs, ISO8601WritesWholeSecondsAndReadsOffsets) {
    const auto date = parseISO8601("2026-12-16T08:15:30.75Z");
    ASSERT_TRUE(date);
    // The fraction is cut off, not rounded: 30.75 seconds is written as 30.
    EXPECT_EQ(formatISO8601(*date), "2026-12-16T08:15:30Z");
    EXPECT_EQ(parseISO8601("2026-12-16T10:15:30+02:00"), parseISO8601("2026-12-16T08:15:30Z"));
    for (const char* bad : {"", "2026-13-01T00:00:00Z", "2026-02-30T00:00:00Z", "2026-12-16 08:15:30Z",
                            "2026-12-16T08:15:30", "2026-12-16T08:15:30Zjunk"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseISO8601(bad));
    }
}

}  // namespace
}  // namespace corvanta
