/*
 * Checks the parser that hands over a top-level JSON array one element at a time, the typed
 * decoding of such arrays, and the nesting cap. The elements collected through the callback have
 * to equal what a parse of the whole text yields. The depth cases go through the depth scan, the
 * whole parse and the element parse, which must agree on what is accepted.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Json.h"

namespace corvanta {
namespace {

TEST(JsonArrayElements, EachElementIsTheDocumentTheWholeParseWouldHold) {
    // Commas and brackets also occur inside the elements, so splitting the text at plain commas
    // would fail the comparison below.
    const std::string text = R"([{"a": [1, {"b": null, "c": [[], {}]}], "d": "x", "a2": -2.5}, [], 7, "s", true, {"k": {"k": 1}}])";
    std::vector<Json> elements;
    ASSERT_TRUE(parseJsonArrayElements(text, text.size(), [&](Json&& element) {
        elements.push_back(std::move(element));
        return true;
    }));
    EXPECT_EQ(Json(elements), Json::parse(text));
    EXPECT_EQ(decodeJsonArray<std::int64_t>("[ ]", 8).value(), std::vector<std::int64_t>{});
    EXPECT_EQ(decodeJsonArray<std::int64_t>("[1, 2]", 8).value(), (std::vector<std::int64_t>{1, 2}));
}

TEST(JsonArrayElements, RefusesWhatIsNotOneWellFormedArray) {
    for (const std::string text : {"", "{}", "1", "\"[1]\"", "[1,", "[1] [2]", "[1]]", "[{\"a\" 1}]", "[1, 2,]"}) {
        EXPECT_FALSE(decodeJsonArray<std::int64_t>(text, 64)) << text;
    }
    // Well-formed JSON with an element of the wrong type fails too, and the JSON library's own
    // message is the error.
    EXPECT_EQ(decodeJsonArray<std::int64_t>("[1, \"x\"]", 64).error(), "[json.exception.type_error.302] type must be number, but is string");
    // The second argument caps the bytes of the text: "[1, 2]" has six, so 8 lets it through above
    // and 5 does not.
    EXPECT_FALSE(decodeJsonArray<std::int64_t>("[1, 2]", 5));

    int seen = 0;
    // The callback returns true for the first element and false for the second. That ends the walk
    // before the third and makes the call fail.
    EXPECT_FALSE(parseJsonArrayElements("[1, 2, 3]", 64, [&](Json&&) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);
}

// For example, depth 2 with "[", "1" and "]" gives "[[1]]".
std::string nested(std::size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (std::size_t level = 0; level < depth; ++level) text += open;
    text += inner;
    for (std::size_t level = 0; level < depth; ++level) text += close;
    return text;
}

TEST(JsonDepth, NestingBeyondTheCapIsRefusedBeforeParsingAndBracketsInStringsDoNotCount) {
    const std::size_t cap = maximumJsonDepth;
    // Object rows sit in an outer array because the element parser takes nothing else. That array
    // uses one level, so cap - 1 objects just reach the cap. In the last row the inner "[]" is
    // level cap + 1; counting the ten "]" in the string would hide it.
    const struct {
        const char* label;
        std::string text;
        bool accepted;
    } cases[] = {
        {"arrays at the cap", nested(cap, "[", "1", "]"), true},
        {"arrays beyond the cap", nested(cap + 1, "[", "1", "]"), false},
        {"objects at the cap", "[" + nested(cap - 1, "{\"k\":", "1", "}") + "]", true},
        {"objects beyond the cap", "[" + nested(cap, "{\"k\":", "1", "}") + "]", false},
        {"arrays and objects beyond the cap", nested(cap, "[{\"k\":", "1", "}]"), false},
        {"unclosed arrays beyond the cap", std::string(cap + 1, '['), false},
        {"brackets inside a string", "[\"" + std::string(1000, '[') + "\"]", true},
        {"an escaped quote keeps the string open", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
        {"closings in a string do not lower the depth",
         nested(cap, "[", "\"" + std::string(10, ']') + "\", []", "]"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(!jsonNestsTooDeep(c.text), c.accepted);
        EXPECT_EQ(static_cast<bool>(parseJson(c.text)), c.accepted);
        EXPECT_EQ(static_cast<bool>(parseJsonArrayElements(c.text, c.text.size(), [](Json&&) { return true; })),
                  c.accepted);
    }
    // A nested-array file of many MiB costs one pass over its first bytes.
    const std::string deep = nested(std::size_t{4} << 20, "[", "", "]");
    // The 4 << 20 levels make 8 MiB of text. Passing its own size as the limit leaves depth as the
    // reason for the refusal.
    EXPECT_EQ(parseJson(deep, deep.size()).error(), "JSON text nests too deeply");
    EXPECT_EQ(decodeJsonArray<Json>(deep, deep.size()).error(), "JSON text nests too deeply");
}

}  // namespace
}  // namespace corvanta
