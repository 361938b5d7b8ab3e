#include "platform/text/LocalizedComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // Held together, each key is the one made alone; a key longer than the first guess is one of them.
    LocalizedSortKeys held;
    std::vector<std::string> texts = names;
    texts.push_back(std::string(200, 'x') + "é");
    for (const auto& text : texts) held.append(text);
    ASSERT_EQ(held.size(), texts.size());
    for (std::size_t index = 0; index < texts.size(); ++index)
        EXPECT_EQ(held[index], localizedCaseInsensitiveSortKey(texts[index])) << texts[index];
}

TEST(LocalizedComparison, FollowsTheLocalesRules) {
    EXPECT_EQ(localizedCaseInsensitiveCompare("ä", "z", "de"), std::weak_ordering::less);
    EXPECT_EQ(localizedCaseInsensitiveCompare("ä", "z", "sv"), std::weak_ordering::greater);
    EXPECT_EQ(localizedCaseInsensitiveCompare("Ä", "ä", "sv"), std::weak_ordering::equivalent);
}

}  // namespace
}  // namespace corvanta::text
