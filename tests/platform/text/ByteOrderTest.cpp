/*
 * Checks a byte-wise stable sort against std::stable_sort on the same texts. byteOrder returns
 * positions instead of moving the texts, so both sides are compared as lists of positions, which
 * also shows whether equal texts kept their order. One test uses hand-picked awkward texts,
 * another uses repeatable pseudo-random ones in several amounts, and the last sorts whole elements
 * by a key taken from each.
 */
#include "platform/text/ByteOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace corvanta::text {
namespace {

// The order std::stable_sort gives by std::string's <, as positions.
std::vector<std::size_t> referenceOrder(const std::vector<std::string>& texts) {
    std::vector<std::size_t> positions(texts.size());
    for (std::size_t index = 0; index < positions.size(); ++index) positions[index] = index;
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
    return positions;
}

std::vector<std::size_t> orderOf(const std::vector<std::string>& texts) {
    // The return type is spelled out because the lambda would otherwise return a std::string copy,
    // and a view of that copy would dangle.
    return byteOrder(texts.size(), [&](std::size_t position) -> std::string_view { return texts[position]; });
}

TEST(ByteOrder, OrdersAwkwardTextsAsStringsCompare) {
    // Shared prefixes across the eight-byte steps, zero bytes, bytes above 0x7F, repeats and the empty text.
    const std::vector<std::string> texts = {"Document 10.pdf", "Document 9.zip", "Document 1", "Document 10",
                                            std::string("ab\0", 3), "ab", std::string("ab\0\0", 4), "",
                                            "\xff", "\x7f", "abcdefgh", "abcdefghi", "abcdefg", "abcdefgh",
                                            std::string(40, 'x') + "b", std::string(40, 'x') + "a", "ab"};
    EXPECT_EQ(orderOf(texts), referenceOrder(texts));
}

TEST(ByteOrder, ManyTextsSortAsStableSortDoes) {
    // Enough texts for the counting sort, from an alphabet small enough for many repeats and long shared prefixes.
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    // A xorshift generator with a fixed seed gives the same texts on every run. Its state must not
    // be zero, or it would stay zero.
    const auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    // The explicit length keeps the leading zero byte; without it the alphabet would be empty and
    // the modulo below would divide by zero.
    const std::string alphabet = std::string("\0a\x80\xff", 4);
    for (const std::size_t count : {2U, 63U, 64U, 3000U}) {
        std::vector<std::string> texts;
        for (std::size_t index = 0; index < count; ++index) {
            // The prefix is 25 bytes long, three eight-byte steps and one byte more, so texts
            // sharing it differ only in the fourth step or later.
            std::string text = next() % 2 ? "Screenshot 2024-05-01 at " : "";
            for (std::uint64_t length = next() % 20; length > 0; --length) text += alphabet[next() % alphabet.size()];
            texts.push_back(text);
        }
        EXPECT_EQ(orderOf(texts), referenceOrder(texts)) << count << " texts";
    }
}

TEST(ByteOrder, StableSortByBytesKeepsEqualTextsInTheirOrder) {
    std::vector<std::pair<std::string, int>> elements = {{"b", 0}, {"a", 1}, {"b", 2}, {"a", 3}, {"", 4}};
    stableSortByBytes(elements, [](const auto& element) -> const std::string& { return element.first; });
    EXPECT_EQ(elements, (std::vector<std::pair<std::string, int>>{{"", 4}, {"a", 1}, {"a", 3}, {"b", 0}, {"b", 2}}));
}

}  // namespace
}  // namespace corvanta::text
