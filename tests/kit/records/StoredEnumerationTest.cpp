/*
 * Pins the text form in which four record enumerations are stored. A template walks each text
 * table and checks the trip through Json and the direct lookup; the other tests fix single texts,
 * exact matching, the fallback for unknown text and the order behind the rank. Changing a text
 * makes values stored under the old one read as the fallback.
 */
#include <gtest/gtest.h>

#include "kit/records/EvidenceKind.h"
#include "kit/records/FindingConfidence.h"
#include "kit/records/FindingKind.h"
#include "kit/records/RemovalFailureReason.h"

namespace corvanta {
namespace {

// Casts each table index to E, so it holds only while the enumerators count up from 0 in the order
// of the texts. The loop follows the table, so a case without a text is not reached.
template <typename E>
void expectEveryCaseRoundTrips() {
    const auto& texts = StoredEnumerationTexts<E>::texts;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        const auto value = static_cast<E>(index);
        const Json stored = value;
        // Ends the helper on any other type, since the reads below need a string.
        ASSERT_TRUE(stored.is_string());
        EXPECT_EQ(stored.get<std::string>(), texts[index]);
        EXPECT_EQ(stored.get<E>(), value);
        EXPECT_EQ(fromString<E>(texts[index]), value);
    }
}

TEST(StoredEnumerationTest, EveryCaseIsStoredAsItsTextAndReadBack) {
    expectEveryCaseRoundTrips<FindingKind>();
    expectEveryCaseRoundTrips<EvidenceKind>();
    expectEveryCaseRoundTrips<FindingConfidence>();
    expectEveryCaseRoundTrips<RemovalFailureReason>();
}

TEST(StoredEnumerationTest, StoredTextsAreTheDisplayTextsOrCaseNames) {
    EXPECT_EQ(toString(FindingKind::launchAgent), "Launch Agent");
    EXPECT_EQ(toString(FindingKind::plugin), "Plug-in / Extension");
    EXPECT_EQ(toString(FindingKind::systemExtension), "System / Kernel Extension");
    EXPECT_EQ(toString(EvidenceKind::teamIdentifier), "Developer team");
    EXPECT_EQ(toString(EvidenceKind::removalGuidance), "How to remove");
    EXPECT_EQ(toString(FindingConfidence::safeToRemove), "Safe to Remove");
    EXPECT_EQ(toString(RemovalFailureReason::itemMissing), "itemMissing");
}

TEST(StoredEnumerationTest, LookupIsExact) {
    EXPECT_EQ(fromString<FindingKind>("launch agent"), std::nullopt);
    EXPECT_EQ(fromString<FindingKind>(" Launch Agent"), std::nullopt);
    EXPECT_EQ(fromString<RemovalFailureReason>("ItemMissing"), std::nullopt);
}

// "launch agent" gives nullopt in the direct lookup but a value when read from Json, so an unknown
// text does not fail the read.
TEST(StoredEnumerationTest, UnknownTextsReadAsTheFallback) {
    EXPECT_EQ(Json("launch agent").get<FindingKind>(), FindingKind::other);
    EXPECT_EQ(Json("Quantum Cache").get<EvidenceKind>(), EvidenceKind::location);
    EXPECT_EQ(Json("Certain").get<FindingConfidence>(), FindingConfidence::review);
    EXPECT_EQ(Json("").get<RemovalFailureReason>(), RemovalFailureReason::other);
}

// The fallback covers unknown strings only; a value of another type is an error.
TEST(StoredEnumerationTest, NonStringValuesFailToRead) {
    for (const Json& value : {Json(3), Json(nullptr), Json(true), Json::array({"Cache"})}) {
        EXPECT_FALSE(decodeJsonValue<FindingKind>(value).ok()) << value.dump();
        EXPECT_FALSE(decodeJsonValue<RemovalFailureReason>(value).ok()) << value.dump();
    }
}

// The rank runs against the list: of 4 cases the first gets 4 - 1 - 0 = 3 and the last 4 - 1 - 3 =
// 0.
TEST(StoredEnumerationTest, ConfidenceRankFollowsTheDeclaredOrder) {
    ASSERT_EQ(allFindingConfidences.size(), 4u);
    EXPECT_EQ(allFindingConfidences.front(), FindingConfidence::safeToRemove);
    EXPECT_EQ(rank(FindingConfidence::safeToRemove), 3);
    EXPECT_EQ(rank(FindingConfidence::probablyLeftover), 2);
    EXPECT_EQ(rank(FindingConfidence::review), 1);
    EXPECT_EQ(rank(FindingConfidence::inUse), 0);
}

}  // namespace
}  // namespace corvanta
