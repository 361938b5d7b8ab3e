#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/LargePages.h"

namespace corvanta::text {

// The program's one ordering of names shown to the user, standing in for the platform's localized
// case-insensitive comparison: the collation of the user's locale (LC_ALL, LC_COLLATE or LANG,
// read once) at secondary strength, so letter case is ignored while accents still count, and
// canonically equivalent texts compare equal. The C and POSIX locales use the root collation.
// Safe to call from any thread.
std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

// The same comparison against an explicit locale name ("de", "sv_SE", "" for root), for tests.
std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b, const char* localeName);

// Why ASCII names are not ordered by the quick table read from the user's collation (it would not
// order them as the collation does), in words; none when they are.
std::optional<std::string> asciiOrderRefusal();

// A key whose byte order (std::string's <) is the order of the comparison above, so that a list
// sorted by many comparisons turns each name into a key once.
std::string localizedCaseInsensitiveSortKey(std::string_view text);

// Keys of many texts held in one buffer, so that a long list is sorted by the comparison above
// with each key made once and without an allocation per key. An ASCII text gets a short key of its
// own where the user's collation allows one; the others get their collation keys.
class LocalizedSortKeys {
public:
    // Room for the keys of `count` texts of `textBytes` in all: twice their bytes, which holds keys by
    // the ASCII table (no longer than their text) and leaves some for collation keys, which are longer.
    void reserve(std::size_t count, std::size_t textBytes = 0);
    // Adds the key of `text` as the next index.
    void append(std::string_view text);
    std::size_t size() const { return entries_.size(); }
    // Each text's place in the order counted from 0, equal texts sharing theirs, so that a list sorted
    // by more than the texts compares numbers instead.
    std::vector<std::size_t> ranks() const;
    // Negative, zero or positive as the text at `a` sorts before, with or after the text at `b`.
    // Inline, as sorting a long list calls it most.
    int compare(std::size_t a, std::size_t b) const {
        const Entry& x = entries_[a];
        const Entry& y = entries_[b];
        if (x.byTable != y.byTable) return compareTexts(x, y);
        return key(x).compare(key(y));
    }

private:
    struct Entry {
        std::size_t start;  // of the key in bytes_, followed by the text
        std::size_t keyLength;
        std::size_t textLength;
        bool byTable;
    };
    // For keys of the two kinds, which are not comparable.
    int compareTexts(const Entry& x, const Entry& y) const;
    std::string_view key(const Entry& entry) const { return std::string_view(bytes_).substr(entry.start, entry.keyLength); }
    // Filled whole by a long list: large pages spare a fault per 4 KiB.
    std::basic_string<char, std::char_traits<char>, LargePageAllocator<char>> bytes_;
    std::vector<Entry, LargePageAllocator<Entry>> entries_;
};

// Sorts stably by the comparison above of each element's `name(element)`, making each key once.
template <typename T, typename Name>
void stableSortByLocalizedName(std::vector<T>& elements, Name name) {
    LocalizedSortKeys keys;
    keys.reserve(elements.size());
    for (const T& element : elements) keys.append(name(element));
    std::vector<std::size_t> order(elements.size());
    for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys.compare(a, b) < 0; });
    std::vector<T> sorted;
    sorted.reserve(elements.size());
    for (const std::size_t index : order) sorted.push_back(std::move(elements[index]));
    elements = std::move(sorted);
}

// Strict weak order for sorting with the comparison above.
struct LocalizedCaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const { return localizedCaseInsensitiveCompare(a, b) < 0; }
};

}  // namespace corvanta::text
