/*
 * Pins the JSON form of a move result, in which the trashed path and the error message are written
 * only when present. Results are converted to Json, dumped, and read back through decodeJson,
 * which gives either a value or an error. Reading accepts absent optionals and additional members,
 * but insists on the source path, the success flag and the right type for each known member.
 */
#include "shared/CVMoveResult.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvanta {
namespace {

// The expected key lists are alphabetical, the order in which items() walks the object.
std::vector<std::string> keysOf(const Json& json) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    return keys;
}

TEST(CVMoveResultForm, LeavesAbsentOptionalsOut) {
    const Json failure = CVMoveResult::failure("/Applications/Foo.app", "The path is empty.");
    EXPECT_EQ(keysOf(failure), (std::vector<std::string>{"errorMessage", "sourcePath", "succeeded"}));
    EXPECT_EQ(failure["succeeded"], false);

    const Json success = CVMoveResult::success("/Applications/Foo.app", "/Users/me/.Trash/Foo.app");
    EXPECT_EQ(keysOf(success), (std::vector<std::string>{"sourcePath", "succeeded", "trashedPath"}));
    EXPECT_EQ(success["trashedPath"], "/Users/me/.Trash/Foo.app");
}

TEST(CVMoveResultForm, RoundTripsAnArrayInOrder) {
    // The third result sets both optionals at once, and its quotes and non-ASCII letter must
    // survive escaping.
    const std::vector<CVMoveResult> results{
        CVMoveResult::success("/var/db/receipts/a.bom", "/Users/me/.Trash/a.bom"),
        CVMoveResult::failure("/var/db/receipts/a.plist", "The receipt is a symbolic link."),
        {"/Applications/Odd \"name\" é.app", "/t", true, "both set"},
    };
    const auto decoded = decodeJson<std::vector<CVMoveResult>>(Json(results).dump());
    // The assertion ends the test on a decoding error, before value() is called without a value to
    // give.
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded.value(), results);
}

TEST(CVMoveResultForm, ReadsNullAndMissingOptionalsAsAbsentAndIgnoresOtherMembers) {
    const auto decoded = decodeJson<CVMoveResult>(
        R"({"sourcePath": "/a.app", "trashedPath": null, "succeeded": false, "extra": [1, 2]})");
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded.value(), (CVMoveResult{"/a.app", std::nullopt, false, std::nullopt}));
}

TEST(CVMoveResultForm, RejectsMissingOrMistypedMembers) {
    // A null is refused for the required path although an optional member accepts it, and the
    // number 1 does not pass for true.
    const char* rejected[] = {
        R"({"sourcePath": "/a.app"})",
        R"({"succeeded": true})",
        R"({"sourcePath": "/a.app", "succeeded": 1})",
        R"({"sourcePath": 7, "succeeded": true})",
        R"({"sourcePath": null, "succeeded": true})",
        R"({"sourcePath": "/a.app", "succeeded": true, "trashedPath": 3})",
        R"({"sourcePath": "/a.app", "succeeded": false, "errorMessage": false})",
        R"(["/a.app", true])",
        R"({"sourcePath": "/a.app", "succeeded": true)",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decodeJson<CVMoveResult>(text));
    }
}

}  // namespace
}  // namespace corvanta
