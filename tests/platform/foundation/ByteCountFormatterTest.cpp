/*
 * Checks the text for byte counts in decimal units, where a unit is 1000 of the one before.
 */
#include "platform/foundation/ByteCountFormatter.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(ByteCountFormatter, FileStyleDecimalUnits) {
    // KB has no decimals, MB up to one and larger units up to two, with trailing zeros dropped.
    // Rounding can carry into the next unit: 999,499 is 999 KB, but 999,500 would round to 1000 KB
    // and becomes 1 MB.
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'040'000, "1 MB"},
        {1'050'000, "1.1 MB"},
        {12'345'678, "12.3 MB"},
        {999'950'000, "1 GB"},
        {1'000'000'000, "1 GB"},
        {1'200'000'000, "1.2 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'005'000'000, "1.01 GB"},
        {2'500'000'000'000, "2.5 TB"},
        {3'000'000'000'000'000, "3 PB"},
        {9'223'372'036'854'775'807, "9.22 EB"},
        {-1, "-1 byte"},
        {-1'500'000, "-1.5 MB"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(formatByteCount(bytes), expected) << bytes;
}

}  // namespace
}  // namespace corvanta
