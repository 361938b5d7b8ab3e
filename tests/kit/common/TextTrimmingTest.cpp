/*
 * Runs one table of strings through both trimming functions, Unicode spaces and line breaks
 * included.
 */
#include "kit/common/TextTrimming.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(TextTrimmingTest, TrimsWhitespaceAndOptionallyLineBreaks) {
    struct Case {
        std::string text, whitespace, whitespaceAndNewlines;
    };
    // In " \n " the first function stops at the line break and leaves "\n"; the second removes
    // that too and leaves nothing.
    const std::vector<Case> cases = {
        {"", "", ""},
        {" \t a b \t ", "a b", "a b"},
        {"\u00A0\u3000x\u2009", "x", "x"},
        {"\n x \n", "\n x \n", "x"},
        {"\u2028\r\n\u0085 y", "\u2028\r\n\u0085 y", "y"},
        {" \n ", "\n", ""},
        {"\u200Bz", "\u200Bz", "\u200Bz"},  // a zero-width space is not white space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trimmingWhitespace(c.text), c.whitespace);
        EXPECT_EQ(trimmingWhitespaceAndNewlines(c.text), c.whitespaceAndNewlines);
    }
}

}  // namespace
}  // namespace corvanta
