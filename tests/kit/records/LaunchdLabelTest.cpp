/*
 * Holds isLaunchdLabel to the same answers as the regular expression launchdLabelPattern over a
 * list of edge cases.
 */
#include "kit/records/LaunchdLabel.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(LaunchdLabelTest, MatchesThePatternExactly) {
    const std::regex pattern{std::string(launchdLabelPattern)};
    const std::string cases[] = {"com.example.agent", "8com", "a", "a-b_c.d", "", ".hidden", "-x", "com example",
                                 "com/example", "caf\xC3\xA9", std::string(256, 'a'), std::string(257, 'a'),
                                 "com.example\n"};
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(isLaunchdLabel(text), std::regex_match(text, pattern));
    }
    // States the limit of 256 characters outright, since the comparison above would still pass if
    // both sides moved together.
    EXPECT_TRUE(isLaunchdLabel(std::string(256, 'a')));
    EXPECT_FALSE(isLaunchdLabel(std::string(257, 'a')));
}

}  // namespace
}  // namespace corvanta
