#include "platform/text/LocalizedComparison.h"

#include <gtest/gtest.h>
#include <unicode/coll.h>
#include <unicode/ucol.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>

#include <algorithm>
#include <memory>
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

// ASCII texts order by a table only where ICU's own collator would order them alike; pairs that a
// locale joins (Danish "aa", Czech "ch", Hungarian "dzs"), reorders (Turkish dotless "I") or
// separates only beyond the first level, compared with ICU's collator at the same strength.
TEST(LocalizedComparison, AsciiPairsOrderAsIcusCollatorInEveryLocale) {
    const char* const locales[] = {"", "en_US", "de", "sv", "da", "nb", "cs", "sk", "hu", "es@collation=traditional",
                                   "cy", "tr", "az", "lt", "lv", "et", "fy", "haw", "ja", "zh", "th", "fr_CA"};
    const std::pair<const char*, const char*> pairs[] = {
        {"aa", "z"},    {"Aa", "ab"},    {"ch", "cz"},   {"ch", "h"},    {"CH", "ci"},    {"ll", "lz"},
        {"cs", "cz"},   {"dzs", "dz"},   {"dz", "e"},    {"gy", "gz"},   {"ff", "fz"},    {"dd", "de"},
        {"ng", "nz"},   {"rh", "ri"},    {"th", "tz"},   {"i", "I"},     {"I", "h"},      {"y", "i"},
        {"z", "s"},     {"z", "t"},      {"w", "v"},     {"q", "k"},     {"a-b", "ab"},   {"a b", "ab"},
        {"a_b", "a-b"}, {"10", "9"},     {"_a", "a"},    {"\x01" "a", "a"}, {"a\x7f", "a"}, {"", "\x01"},
        {"x", "X"},     {"oe", "o"},     {"AE", "ae"},   {"ss", "st"},   {"ij", "y"},     {"a.b", "a,b"},
    };
    for (const char* locale : locales) {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::Collator> icu(icu::Collator::createInstance(icu::Locale(locale), status));
        ASSERT_TRUE(U_SUCCESS(status)) << locale;
        icu->setStrength(icu::Collator::SECONDARY);
        icu->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
        for (const auto& [first, second] : pairs) {
            const std::string a = first;
            const std::string b = second;
            for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
                const UCollationResult expected = icu->compareUTF8(x, y, status);
                const auto compared = localizedCaseInsensitiveCompare(x, y, locale);
                EXPECT_EQ(compared < 0, expected == UCOL_LESS) << locale << ": " << first << " / " << second;
                EXPECT_EQ(compared == 0, expected == UCOL_EQUAL) << locale << ": " << first << " / " << second;
            }
        }
    }
}

// The table reads only what a locale tailors; that holds because the root collation joins no
// ASCII characters into one and expands none.
TEST(LocalizedComparison, TheRootCollationNeitherJoinsNorExpandsAscii) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Collator> root(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    icu::UnicodeSet contractions;
    icu::UnicodeSet expansions;
    ucol_getContractionsAndExpansions(root->toUCollator(), contractions.toUSet(), expansions.toUSet(), true, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_FALSE(expansions.containsSome(0, 0x7F));
    for (icu::UnicodeSetIterator item(contractions); item.next();) {
        const icu::UnicodeString& text = item.getString();
        bool ascii = true;
        for (std::int32_t index = 0; index < text.length(); ++index) ascii = ascii && text.charAt(index) < 0x80;
        EXPECT_FALSE(ascii) << "a contraction of ASCII characters only";
    }
}

}  // namespace
}  // namespace corvanta::text
