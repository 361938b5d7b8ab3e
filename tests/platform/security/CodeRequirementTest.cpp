/*
 * Checks which code requirement texts pass the syntax check, where a bad one is reported and how
 * far nesting and length may go. checkCodeRequirementSyntax works on the text alone, and on
 * failure its error carries an offset and a message. No test here evaluates a requirement against
 * actual code.
 */
#include "platform/security/CodeRequirement.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(CodeRequirementSyntax, AcceptsTheSubsetWithItsCombinations) {
    // Tabs and line ends count as spaces between words, a single term may stand in parentheses,
    // and an empty identifier string is still valid syntax.
    const char* accepted[] = {
        R"(identifier "com.dwo.corvanta" and anchor apple generic and certificate leaf[subject.OU] = "ABCDE12345")",
        R"(identifier "a")",
        "anchor apple generic",
        R"(certificate leaf [ subject.OU ] = "X")",
        R"((identifier "a" or identifier "b") and anchor apple generic)",
        R"(identifier "a" or (identifier "b" and (anchor apple generic)))",
        "\tanchor\napple  generic\r\n",
        R"(identifier "with \"escaped\" quote and \\ backslash")",
        R"(identifier "")",
    };
    for (const char* text : accepted) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(checkCodeRequirementSyntax(text));
    }
}

// The offset is a zero-based byte position in the text. When the text ends too early it equals the
// length: identifier "a" and is 18 bytes long and fails at 18.
struct RejectedCase {
    std::string text;
    std::size_t offset;
};

TEST(CodeRequirementSyntax, RejectsMalformedTextAtTheOffendingToken) {
    // An unclosed string is reported at its opening quote, not at the end; in the case with a\"
    // the backslash consumes the closing quote, which leaves the string open from 11. The texts
    // with a NUL byte are given their lengths so that the part after it is kept.
    const RejectedCase rejected[] = {
        {"", 0},
        {"   ", 3},
        {"identifier com.dwo.corvanta", 11},
        {R"(identifier "a" and)", 18},
        {R"(identifier "a" and and anchor apple generic)", 19},
        {R"(identifier "unterminated)", 11},
        {R"(identifier "a\")", 11},
        {"anchor apple", 12},
        {"anchor google generic", 7},
        {R"(certificate root[subject.OU] = "X")", 12},
        {R"(certificate leaf[subject.CN] = "X")", 17},
        {R"(certificate leaf[subject.OU] "X")", 29},
        {R"(certificate leaf[subject.OU = "X")", 28},
        {R"((identifier "a")", 15},
        {R"(identifier "a"))", 14},
        {R"(identifier "a" identifier "b")", 15},
        {R"(identifier "a" && anchor apple generic)", 15},
        {R"(Identifier "a")", 0},
        {std::string("identifier \"a\0b\"", 16), 13},
        {std::string("anchor\0apple generic", 20), 6},
    };
    for (const auto& c : rejected) {
        SCOPED_TRACE(c.text);
        const auto checked = checkCodeRequirementSyntax(c.text);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().offset, c.offset) << checked.error().message;
        EXPECT_FALSE(checked.error().message.empty());
    }
}

TEST(CodeRequirementSyntax, BoundsNestingAndLength) {
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '(') + "anchor apple generic" +
               std::string(static_cast<std::size_t>(depth), ')');
    };
    // The bound is exact: 64 levels pass and 65 do not.
    EXPECT_TRUE(checkCodeRequirementSyntax(nested(64)));
    EXPECT_FALSE(checkCodeRequirementSyntax(nested(65)));
    EXPECT_FALSE(checkCodeRequirementSyntax(nested(100000)));

    // Apart from its 70013 characters this is a valid identifier term, so only the length can
    // cause the refusal.
    std::string longText = "identifier \"" + std::string(70000, 'x') + "\"";
    EXPECT_FALSE(checkCodeRequirementSyntax(longText));
}

TEST(CodeRequirementSyntax, NeverFailsBadlyOnAnyPrefix) {
    // The outer parentheses close at the last character. Without them a prefix could be a complete
    // requirement, and the loop below would be wrong to expect a failure.
    const std::string text =
        R"(((identifier "a\"b" or anchor apple generic) and certificate leaf[subject.OU] = "T"))";
    for (std::size_t length = 0; length < text.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(checkCodeRequirementSyntax(std::string_view(text).substr(0, length)));
    }
    EXPECT_TRUE(checkCodeRequirementSyntax(text));
}

}  // namespace
}  // namespace corvanta
