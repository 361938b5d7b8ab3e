/*
 * Checks that encoding a request and decoding it again gives back an equal request, and that
 * decoding refuses text of any other shape. The decoder takes the body and a limit on the number
 * of items, 3 throughout, and returns an empty optional when it refuses. The tests share no state.
 */
#include "platform/xpc/XpcRequest.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(XpcRequest, RoundTripsItsThreeMembers) {
    // The third item needs its explicit length of 4: built from the plain literal it would end at
    // the NUL and hold only the n.
    const XpcRequest request{"deleteTrashItems:force:withReply:", {"a", "Caf\xC3\xA9 2.app", std::string("n\0ul", 4)}, true};
    const std::string body = encodeXpcRequest(request);
    EXPECT_EQ(decodeXpcRequest(body, 3), request);
    EXPECT_EQ(decodeXpcRequest(R"({"force":false,"items":[],"selector":"helperVersionWithReply:"})", 3),
              (XpcRequest{"helperVersionWithReply:", {}, false}));
}

TEST(XpcRequest, AnythingButTheExactShapeIsRejected) {
    // Four items fail against the limit of 3, while the round trip above passes with exactly 3. A
    // repeated key fails too, rather than one of its values winning.
    const char* rejected[] = {
        "",
        "[]",
        "null",
        R"({"selector":"s","items":[]})",
        R"({"selector":"s","force":false})",
        R"({"items":[],"force":false})",
        R"({"selector":"s","items":[],"force":false,"extra":1})",
        R"({"selector":1,"items":[],"force":false})",
        R"({"selector":"s","items":"a","force":false})",
        R"({"selector":"s","items":[1],"force":false})",
        R"({"selector":"s","items":[null],"force":false})",
        R"({"selector":"s","items":[["a"]],"force":false})",
        R"({"selector":"s","items":[],"force":0})",
        R"({"selector":"s","items":[],"force":"true"})",
        R"({"selector":"s","items":[],"force":false} trailing)",
        "{\"selector\":\"\xFF\",\"items\":[],\"force\":false}",
        R"({"selector":"s","items":[],"force":fals)",
        R"({"selector":"s","items":[],"force":false,"force":true})",
        R"({"selector":"s","items":["a","b","c","d"],"force":false})",
    };
    for (const char* body : rejected) EXPECT_FALSE(decodeXpcRequest(body, 3).has_value()) << body;
}

TEST(XpcRequest, DeepNestingIsRejectedWithoutCrashing) {
    // 100,000 nested arrays can exhaust the stack of a parser that recurses without a depth limit,
    // so returning at all is part of the check.
    const std::string deep = R"({"selector":"s","force":false,"items":)" + std::string(100000, '[') +
                             std::string(100000, ']') + "}";
    EXPECT_FALSE(decodeXpcRequest(deep, 3).has_value());
}

}  // namespace
}  // namespace corvanta
