#include "platform/text/LocalizedComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace corvanta::text {
namespace {

TEST(LocalizedComparison, IgnoresCaseButNotAccents) {
    EXPECT_EQ(localizedCaseInsensitiveCompare("alpha", "ALPHA"), std::weak_ordering::equivalent);
    EXPECT_EQ(localizedCaseInsensitiveCompare("alpha", "Beta"), std::weak_ordering::less);
    EXPECT_EQ(localizedCaseInsensitiveCompare("Zeta", "beta"), std::weak_ordering::greater);
    EXPECT_EQ(localizedCaseInsensitiveCompare("resume", "résumé"), std::weak_ordering::less);
    EXPECT_EQ(localizedCaseInsensitiveCompare("Cafe\u0301", "CAFÉ"), std::weak_ordering::equivalent);
}

TEST(LocalizedComparison, TheCLocaleSortsLikeTheRootCollation) {
    // Tests run under LC_ALL=C.UTF-8, which must not fall back to byte order.
    std::vector<std::string> names = {"beta", "Beta", "alpha", "Äpfel", "Zoo", "zebra"};
    std::stable_sort(names.begin(), names.end(), LocalizedCaseInsensitiveLess{});
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Äpfel", "beta", "Beta", "zebra", "Zoo"}));
}

TEST(LocalizedComparison, SortKeysOrderAsTheComparisonDoes) {
    // Short ASCII texts reach their keys by another way than long or non-ASCII ones.
    const std::vector<std::string> names = {"alpha", "ALPHA", "Beta", "résumé", "resume", "Cafe\u0301", "CAFÉ",
                                            "Äpfel", "zebra", "Zoo", "10 items", "9 items", "日本語", "Ωmega", "",
                                            "_under", "a\xff", std::string(300, 'B') + "a", std::string(300, 'b')};
    for (const auto& a : names) {
        for (const auto& b : names) {
            const auto compared = localizedCaseInsensitiveCompare(a, b);
            const int keys = localizedCaseInsensitiveSortKey(a).compare(localizedCaseInsensitiveSortKey(b));
            EXPECT_EQ(compared < 0, keys < 0) << a << " / " << b;
            EXPECT_EQ(compared == 0, keys == 0) << a << " / " << b;
        }
    }
    // Held together, ASCII and other texts, keys of either kind order as the collation keys made
    // alone do; a key longer than the first guess is one of them.
    LocalizedSortKeys held;
    std::vector<std::string> texts = names;
    texts.push_back(std::string(200, 'x') + "é");
    for (const auto& text : texts) held.append(text);
    ASSERT_EQ(held.size(), texts.size());
    const std::vector<std::size_t> ranks = held.ranks();
    for (std::size_t a = 0; a < texts.size(); ++a) {
        for (std::size_t b = 0; b < texts.size(); ++b) {
            const int keys = localizedCaseInsensitiveSortKey(texts[a]).compare(localizedCaseInsensitiveSortKey(texts[b]));
            EXPECT_EQ(held.compare(a, b) < 0, keys < 0) << texts[a] << " / " << texts[b];
            EXPECT_EQ(held.compare(a, b) == 0, keys == 0) << texts[a] << " / " << texts[b];
            EXPECT_EQ(ranks[a] < ranks[b], keys < 0) << texts[a] << " / " << texts[b];
            EXPECT_EQ(ranks[a] == ranks[b], keys == 0) << texts[a] << " / " << texts[b];
        }
    }
    // Ranks count places from 0 without gaps.
    EXPECT_EQ(*std::min_element(ranks.begin(), ranks.end()), 0U);
    EXPECT_EQ(std::set<std::size_t>(ranks.begin(), ranks.end()).size(),
              *std::max_element(ranks.begin(), ranks.end()) + 1);
}

// ASCII texts are ordered by a table read from the collation; over every kind of ASCII character
// (controls, spaces, punctuation, digits, both cases) the order is the collation keys' order.
TEST(LocalizedComparison, AsciiTextsOrderAsTheirCollationKeys) {
    std::uint64_t seed = 0x2545F4914F6CDD1Dull;
    const auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    const std::string alphabet = std::string("\x01\x09\x1f !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~\x7f") + "aAbB";
    std::vector<std::string> texts;
    for (int count = 0; count < 300; ++count) {
        std::string text;
        for (std::uint64_t length = next() % 6; length > 0; --length) text += alphabet[next() % alphabet.size()];
        texts.push_back(text);
    }
    LocalizedSortKeys held;
    for (const auto& text : texts) held.append(text);
    const std::vector<std::size_t> ranks = held.ranks();
    for (std::size_t a = 0; a < texts.size(); ++a) {
        for (std::size_t b = 0; b < texts.size(); ++b) {
            const int keys = localizedCaseInsensitiveSortKey(texts[a]).compare(localizedCaseInsensitiveSortKey(texts[b]));
            const auto compared = localizedCaseInsensitiveCompare(texts[a], texts[b]);
            ASSERT_EQ(compared < 0, keys < 0) << testing::PrintToString(texts[a]) << " / " << testing::PrintToString(texts[b]);
            ASSERT_EQ(compared == 0, keys == 0) << testing::PrintToString(texts[a]) << " / " << testing::PrintToString(texts[b]);
            ASSERT_EQ(held.compare(a, b) < 0, keys < 0);
            ASSERT_EQ(held.compare(a, b) == 0, keys == 0);
            ASSERT_EQ(ranks[a] < ranks[b], keys < 0);
            ASSERT_EQ(ranks[a] == ranks[b], keys == 0);
        }
    }
}

TEST(LocalizedComparison, FollowsTheLocalesRules) {
    EXPECT_EQ(localizedCaseInsensitiveCompare("ä", "z", "de"), std::weak_ordering::less);
    EXPECT_EQ(localizedCaseInsensitiveCompare("ä", "z", "sv"), std::weak_ordering::greater);
    EXPECT_EQ(localizedCaseInsensitiveCompare("Ä", "ä", "sv"), std::weak_ordering::equivalent);
    // Danish sorts "aa" as "å", after "z": ASCII letters that join are not ordered one by one.
    EXPECT_EQ(localizedCaseInsensitiveCompare("aa", "z", "da"), std::weak_ordering::greater);
    EXPECT_EQ(localizedCaseInsensitiveCompare("ab", "z", "da"), std::weak_ordering::less);
}

}  // namespace
}  // namespace corvanta::text
