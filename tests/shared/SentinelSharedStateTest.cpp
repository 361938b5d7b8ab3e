/*
 * Pins down which JSON texts the shared state reader accepts and what it makes of them. Each test
 * hands a text to read(), which wraps it in a stream and passes on the reader's optional, so a
 * refusal shows as an empty result and not as a partly filled state. Accepted texts are compared
 * with a whole expected state or member by member. withMoves() supplies the other two members, so
 * that a test can vary selfMoves alone.
 */
#include "shared/SentinelSharedState.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace corvanta {
namespace {

std::optional<SentinelSharedState> read(const std::string& text) {
    std::istringstream stream(text);
    return readSentinelSharedState(stream);
}

// A state whose "selfMoves" member is `moves`.
std::string withMoves(const std::string& moves) {
    return R"({"schemaVersion": 1, "recentlyOfferedBundleIDs": [], "selfMoves": )" + moves + "}";
}

TEST(SentinelSharedStateReader, ReadsWhatIsWrittenAndIgnoresOtherMembers) {
    const SentinelSharedState state{7,
                                    {{"/Applications/Foo.app", "Foo.app", dateFromReferenceSeconds(1.5)},
                                     {"/Applications/É 2.app", "É 2.app", dateFromReferenceSeconds(-700'000'000)}},
                                    {"com.example.one", "com.example.two"}};
    // A round trip: fractional seconds, a date before the reference date and a path outside ASCII
    // must all come back equal.
    EXPECT_EQ(read(Json(state).dump()), state);

    // Unknown members are skipped both at the top level and inside a move, and the selfMoves
    // nested in "more" does not stand in for the top-level one. The version is above 2^54 and not
    // a multiple of 4, so a detour through a double would change it.
    const auto read1 = read(R"({"future": {"a": [1, {"b": null}]}, "schemaVersion": 18446744073709551,
        "selfMoves": [{"x": [[]], "bundlePath": "/a.app", "basename": "a.app", "movedAt": 700000000}],
        "recentlyOfferedBundleIDs": ["id"], "more": [{"selfMoves": 1}]})");
    ASSERT_TRUE(read1);
    EXPECT_EQ(read1->schemaVersion, 18446744073709551);
    EXPECT_EQ(read1->selfMoves, (std::vector<SelfMovedApp>{{"/a.app", "a.app", dateFromReferenceSeconds(700'000'000)}}));
    EXPECT_EQ(read1->recentlyOfferedBundleIDs, std::vector<std::string>{"id"});
}

// Wrong types given early do no harm when a good value follows, and a good value is lost when a
// bad one comes later. The same holds for members inside a selfMoves entry.
TEST(SentinelSharedStateReader, ARepeatedMemberCountsByItsLastValue) {
    EXPECT_EQ(read(R"({"schemaVersion": "1", "selfMoves": 3, "recentlyOfferedBundleIDs": [2],
                       "schemaVersion": 2, "selfMoves": [], "recentlyOfferedBundleIDs": ["b"]})"),
              (SentinelSharedState{2, {}, {"b"}}));
    EXPECT_FALSE(read(R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": ["b"],
                          "recentlyOfferedBundleIDs": {}})"));
    EXPECT_EQ(read(withMoves(R"([{"bundlePath": 1, "basename": "a", "movedAt": "x", "bundlePath": "/a", "movedAt": 2}])")),
              (SentinelSharedState{1, {{"/a", "a", dateFromReferenceSeconds(2)}}, {}}));
    EXPECT_FALSE(read(withMoves(R"([{"bundlePath": "/a", "basename": "a", "movedAt": 2, "basename": null}])")));
}

TEST(SentinelSharedStateReader, RefusesWhatIsNotAWholeState) {
    // Among the less obvious entries, 1.0 is refused although it equals an integer,
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds, and 1e300 is a
    // valid JSON number too large for a date. In a raw literal \xFF stays four characters, an
    // escape JSON does not have. The last entry shows that a bad move spoils the whole state even
    // after a good one.
    const std::string rejected[] = {
        "",
        "not json",
        "[1, 2, 3]",
        "\"text\"",
        "7",
        R"({"schemaVersion": 1, "selfMoves": []})",
        R"({"schemaVersion": 1, "recentlyOfferedBundleIDs": []})",
        R"({"selfMoves": [], "recentlyOfferedBundleIDs": []})",
        R"({"schemaVersion": 1.0, "selfMoves": [], "recentlyOfferedBundleIDs": []})",
        R"({"schemaVersion": 9223372036854775808, "selfMoves": [], "recentlyOfferedBundleIDs": []})",
        R"({"schemaVersion": null, "selfMoves": [], "recentlyOfferedBundleIDs": []})",
        R"({"schemaVersion": 1, "selfMoves": {}, "recentlyOfferedBundleIDs": []})",
        R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": ["a", 2]})",
        R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": ["a", ["b"]]})",
        R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": []} {})",
        R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": []})" "\n]",
        R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": ["bad \xFF"]})",
        withMoves("[1]"),
        withMoves("[[]]"),
        withMoves(R"([{"basename": "a", "movedAt": 1}])"),
        withMoves(R"([{"bundlePath": "/a", "movedAt": 1}])"),
        withMoves(R"([{"bundlePath": "/a", "basename": "a"}])"),
        withMoves(R"([{"bundlePath": "/a", "basename": "a", "movedAt": "1"}])"),
        withMoves(R"([{"bundlePath": "/a", "basename": "a", "movedAt": null}])"),
        withMoves(R"([{"bundlePath": "/a", "basename": "a", "movedAt": {}}])"),
        withMoves(R"([{"bundlePath": "/a", "basename": "a", "movedAt": 1e300}])"),
        withMoves(R"([{"bundlePath": "/a", "basename": "a", "movedAt": -1e300}])"),
        withMoves(R"([{"bundlePath": "/a", "basename": "a", "movedAt": 1}, 2, {"bundlePath": "/b"}])"),
    };
    for (const auto& text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(read(text));
    }
}

TEST(SentinelSharedStateReader, RefusesNestingDeeperThanOurFilesHold) {
    // The outer object is one level and the arrays add levels - 1, so nested(3) ends in "x": [[]].
    // At least 2 levels are needed, since with 1 the member would have no value.
    const auto nested = [](std::size_t levels) {
        return R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": [], "x": )" +
               std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    EXPECT_TRUE(read(nested(maximumJsonDepth)));
    EXPECT_FALSE(read(nested(maximumJsonDepth + 1)));
    // Far past the limit the reader must still answer, not run out of stack.
    EXPECT_FALSE(read(nested(100'000)));
}

}  // namespace
}  // namespace corvanta
