/*
 * Checks that nonEmptyLines splits at line feeds alone: empty pieces vanish, while spaces and
 * carriage returns stay in the lines.
 */
#include "kit/common/TextLines.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(TextLinesTest, SplitsAtLineFeedsDroppingEmptyLines) {
    EXPECT_EQ(nonEmptyLines(""), std::vector<std::string>{});
    EXPECT_EQ(nonEmptyLines("\n\n"), std::vector<std::string>{});
    EXPECT_EQ(nonEmptyLines("\n\na\n b \r\n\nc"), (std::vector<std::string>{"a", " b \r", "c"}));
}

}  // namespace
}  // namespace corvanta
