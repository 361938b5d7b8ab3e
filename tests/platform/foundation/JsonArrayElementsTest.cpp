#include <gtest/gtest.h>

#include "platform/foundation/Json.h"

namespace corvanta {
namespace {

TEST(JsonArrayElements, EachElementIsTheDocumentTheWholeParseWouldHold) {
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
    EXPECT_EQ(decodeJsonArray<std::int64_t>("[1, \"x\"]", 64).error(), "[json.exception.type_error.302] type must be number, but is string");
    EXPECT_FALSE(decodeJsonArray<std::int64_t>("[1, 2]", 5));

    int seen = 0;
    EXPECT_FALSE(parseJsonArrayElements("[1, 2, 3]", 64, [&](Json&&) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace corvanta
