/*
 * Checks how old-style property list text is read. The cases go in through parsePropertyList,
 * which has to recognise the format from the bytes, except where parseOpenStepPropertyList is
 * called directly to set small structure limits. One sample, oldStyleInfo, is the good input for
 * several tests: they compare its parsed tree, cut it short, overwrite bytes in it and edit it.
 */
#include "platform/plist/OpenStepPlist.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/plist/PropertyList.h"

namespace corvanta {
namespace {

// 8 MiB leaves room for the deepest nesting text below, 2,000,000 bytes, so that it fails on depth
// and not on size.
constexpr std::size_t cap = 8 << 20;

// The shape older applications still ship.
constexpr std::string_view oldStyleInfo = R"(// Info.plist
{
    CFBundleIdentifier = "com.example.OldApp";
    CFBundleShortVersionString = 2.1;
    CFBundleName = 'Old App';
    CFBundleDocumentTypes = (
        { CFBundleTypeExtensions = (txt, "md", ); CFBundleTypeRole = Editor; },
    );
    /* a comment with "quotes" and ( brackets */
    NSIconData = <0fbd 7A>;
    Empty = {};
    CFBundleName = "Old App 2";
})";

TEST(OpenStepPlist, ReadsAnOldStyleInfoPlist) {
    const auto parsed = parsePropertyList(oldStyleInfo, cap);
    ASSERT_TRUE(parsed);
    // CFBundleName occurs twice and the later value wins. An unquoted 2.1 stays a string, trailing
    // commas add no element, and the hex digits 0fbd 7A join across the space into three bytes.
    const PlistValue expected = PlistValue::Dictionary{
        {"CFBundleIdentifier", "com.example.OldApp"},
        {"CFBundleShortVersionString", "2.1"},
        {"CFBundleName", "Old App 2"},
        {"CFBundleDocumentTypes",
         PlistValue::Array{PlistValue::Dictionary{{"CFBundleTypeExtensions", PlistValue::Array{"txt", "md"}},
                                                  {"CFBundleTypeRole", "Editor"}}}},
        {"NSIconData", PlistData{"\x0f\xbd\x7a"}},
        {"Empty", PlistValue::Dictionary{}},
    };
    EXPECT_EQ(parsed.value(), expected);
    EXPECT_EQ(parsePropertyList("\xEF\xBB\xBF ( a, ( ) )", cap).value(), PlistValue(PlistValue::Array{"a", PlistValue::Array{}}));
}

TEST(OpenStepPlist, DecodesEscapes) {
    // \U takes four hex digits as a UTF-16 unit: d83d and de00 together make U+1F600, while each
    // one alone becomes U+FFFD. Octal 101 is 65, an A; octal 351 is 233, outside ASCII, and also
    // becomes U+FFFD. An unknown escape such as \q just loses its backslash.
    const std::pair<std::string, std::string> cases[] = {
        {R"(a\tb\n\"c\" \\ \q)", "a\tb\n\"c\" \\ q"},
        {R"(\U00e9\U00E9)", "\xC3\xA9\xC3\xA9"},
        {R"(\Ud83d\Ude00)", "\xF0\x9F\x98\x80"},
        {R"(\Ud83d x \Ude00)", "\xEF\xBF\xBD x \xEF\xBF\xBD"},
        {R"(\101\60)", "A0"},
        {R"(\351)", "\xEF\xBF\xBD"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& [escaped, text] : cases) {
        SCOPED_TRACE(escaped);
        const auto parsed = parsePropertyList("{ k = \"" + escaped + "\"; }", cap);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed.value().stringFor("k"), text);
    }
}

TEST(OpenStepPlist, RejectsMalformedText) {
    const std::string cases[] = {
        "{ a = b }",
        "{ a b; }",
        "{ = b; }",
        "{ a = ; }",
        "( a b )",
        "( a, , b )",
        "{ a = <0f1>; }",
        "{ a = <zz>; }",
        "{ a = \"open; }",
        "{ a = b; /* unterminated }",
        "{ a = b; } trailing",
        "{ a = \"\xFF\"; }",
        "{ a = \"\xC3\"; }",
        "(",
    };
    for (const auto& text : cases) {
        EXPECT_EQ(parsePropertyList(text, cap).error(), PlistError::malformed) << text;
    }
    const std::string info(oldStyleInfo);
    // The root's closing brace is the last character, so every shorter prefix, the empty one
    // included, is incomplete.
    for (std::size_t length = 0; length < info.size(); ++length) {
        EXPECT_FALSE(parsePropertyList(std::string_view(info).substr(0, length), cap)) << length;
    }
}

TEST(OpenStepPlist, NestingAndSizeAreBounded) {
    auto nested = [](std::size_t depth) { return std::string(depth, '(') + std::string(depth, ')'); };
    EXPECT_TRUE(parsePropertyList(nested(400), cap));
    EXPECT_EQ(parsePropertyList(nested(600), cap).error(), PlistError::tooDeep);
    EXPECT_EQ(parsePropertyList(nested(1'000'000), cap).error(), PlistError::tooDeep);

    // Adding c to the array is enough to go over four nodes. The third list nests less but holds
    // more entries, so breadth counts too.
    const PlistStructureLimits fewNodes{.maxDepth = 8, .maxNodes = 4};
    EXPECT_TRUE(parseOpenStepPropertyList("{ a = (b); }", fewNodes));
    EXPECT_EQ(parseOpenStepPropertyList("{ a = (b, c); }", fewNodes).error(), PlistError::tooLarge);
    EXPECT_EQ(parseOpenStepPropertyList("{ a = b; c = d; e = f; }", fewNodes).error(), PlistError::tooLarge);
    EXPECT_EQ(parsePropertyList(oldStyleInfo, oldStyleInfo.size() - 1).error(), PlistError::tooLarge);
}

TEST(OpenStepPlist, MutatedInputNeverCrashes) {
    constexpr std::string_view tokens = "{}()<>;=,\"'\\/*U0a \xC3";
    std::mt19937 random(20261216);
    for (int round = 0; round < 5000; ++round) {
        std::string bytes(oldStyleInfo);
        const int flips = 1 + static_cast<int>(random() % 4);
        // The replacements are mostly characters the grammar gives a meaning, plus a lone UTF-8
        // lead byte. Some results may still parse, so only a normal return is required.
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = tokens[random() % tokens.size()];
        (void)parsePropertyList(bytes, cap);
    }
}

TEST(OpenStepPlist, APreferencesEditKeepsItsValues) {
    const auto edited = binaryPropertyListSettingValue(oldStyleInfo, "Flag", PlistValue(true), cap);
    ASSERT_TRUE(edited);
    // The parse result is a temporary, so the entries are copied out in this same statement.
    PlistValue::Dictionary expected = *parsePropertyList(oldStyleInfo, cap).value().dictionary();
    expected.emplace("Flag", true);
    EXPECT_EQ(parsePropertyList(edited.value(), cap).value(), PlistValue(expected));
}

}  // namespace
}  // namespace corvanta
