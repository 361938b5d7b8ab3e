/*
 * Checks the Unicode text helpers: case mapping, ASCII detection, canonical composition and
 * comparison, character classes, conversion between UTF-8 and scalars, and splitting into
 * user-perceived characters. The cases favour inputs where one byte, one scalar and one visible
 * character are not the same thing.
 */
#include "platform/text/UnicodeText.h"

#include <gtest/gtest.h>

namespace corvanta::text {
namespace {

TEST(UnicodeText, LowerCasesFullUnicodeTheSameInEveryLocale) {
    // The dotted capital İ becomes two scalars, and the last Σ of a word becomes ς while the first
    // becomes σ, so mapping scalars one by one is not enough.
    const std::pair<std::string, std::string> cases[] = {
        {"Com.Example.APP", "com.example.app"},
        {"ÄÖÜ", "äöü"},
        {"İ", "i\u0307"},
        {"ΣΑΣ", "σας"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(lowercased(input), expected) << input;
}

// Texts are checked eight bytes at a time and then byte by byte: a non-ASCII byte counts wherever it falls.
TEST(UnicodeText, TellsASCIIWhereverTheFirstOtherByteFalls) {
    EXPECT_TRUE(isASCII(""));
    // Seventeen bytes are two full steps and one byte left over, all at the highest ASCII value.
    EXPECT_TRUE(isASCII(std::string(17, '\x7f')));
    for (std::size_t length : {1u, 7u, 8u, 9u, 16u, 23u})
        for (std::size_t at = 0; at < length; ++at) {
            std::string text(length, 'a');
            // 0x80 is the lowest non-ASCII byte. Alone it is not valid UTF-8, but it must count
            // all the same.
            text[at] = '\x80';
            EXPECT_FALSE(isASCII(text)) << length << " " << at;
        }
}

TEST(UnicodeText, UpperCasesFullUnicode) {
    EXPECT_EQ(uppercased("ffffeeee-dddd-cccc"), "FFFFEEEE-DDDD-CCCC");
    // Upper-casing can lengthen a text: ß becomes SS.
    EXPECT_EQ(uppercased("straße"), "STRASSE");
    EXPECT_EQ(uppercased("i"), "I");
}

TEST(UnicodeText, ComposesAndComparesCanonically) {
    EXPECT_EQ(nfc("e\u0301"), "é");
    EXPECT_TRUE(canonicallyEqual("Cafe\u0301", "Café"));
    EXPECT_FALSE(canonicallyEqual("Cafe", "Café"));
}

TEST(UnicodeText, GeneralCategories) {
    struct Case {
        char32_t scalar;
        bool letter, mark, number;
    };
    const Case cases[] = {
        {U'a', true, false, false},   {U'Z', true, false, false},  {U'é', true, false, false},
        {U'中', true, false, false},  {U'5', false, false, true},  {U'\u0661', false, false, true},
        {U'Ⅻ', false, false, true},   {U'\u0301', false, true, false}, {U'-', false, false, false},
        {U'_', false, false, false},  {U' ', false, false, false}, {U'!', false, false, false},
    };
    for (const auto& c : cases) {
        // The scalar is printed as a number because C++20 deletes the output of char32_t to narrow
        // streams.
        EXPECT_EQ(isLetter(c.scalar), c.letter) << static_cast<std::uint32_t>(c.scalar);
        EXPECT_EQ(isMark(c.scalar), c.mark) << static_cast<std::uint32_t>(c.scalar);
        EXPECT_EQ(isNumber(c.scalar), c.number) << static_cast<std::uint32_t>(c.scalar);
        // Marks count as alphanumeric too, so U+0301 passes although it is neither a letter nor a
        // number.
        EXPECT_EQ(isAlphanumeric(c.scalar), c.letter || c.mark || c.number) << static_cast<std::uint32_t>(c.scalar);
    }
}

TEST(UnicodeText, ScalarsRoundTripAndInvalidBytesBecomeReplacements) {
    EXPECT_EQ(scalars("aé中🙂"), U"aé中🙂");
    EXPECT_EQ(utf8(U"aé中🙂"), "aé中🙂");
    EXPECT_EQ(scalars("a\xff"), U"a\uFFFD");
}

TEST(UnicodeText, CountsUserPerceivedCharacters) {
    // CR LF is one character but LF CR is two, which makes the third text a, CR LF, b, LF, CR:
    // five. The flag is a pair of regional indicators and the family is joined by zero-width
    // joiners, so each counts once.
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0}, {"abc", 3}, {"a\r\nb\n\r", 5}, {"e\u0301", 1}, {"🇩🇪", 1}, {"👨‍👩‍👧", 1}, {"de.müller", 9},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(graphemeCount(input), expected) << input;
    EXPECT_EQ(graphemes("ae\u0301"), (std::vector<std::string>{"a", "e\u0301"}));
}

}  // namespace
}  // namespace corvanta::text
