/*
 * Sorts findings by turning the chosen key and direction into a three-way comparison, which a
 * stable sort then uses as "comes before" when it is negative. Each key tries its own value first
 * and falls through to further steps while the result is zero.
 */
#include "kit/analysis/FindingArranger.h"

#include <algorithm>

#include "platform/text/LocalizedComparison.h"

namespace corvanta::FindingArranger {
namespace {

// Negative when a comes first, positive when b does, zero when the step cannot tell.
int ordered(bool ascending, auto a, auto b) {
    // Equality must be settled first: with ascending false, two equal values would give false ==
    // false and return -1, placing each before the other, which breaks the ordering the sort
    // requires.
    if (a == b) return 0;
    return (a < b) == ascending ? -1 : 1;
}

int byPath(const FileFinding& a, const FileFinding& b) { return ordered(true, a.url.path, b.url.path); }

int byName(const FileFinding& a, const FileFinding& b, bool ascending) {
    const auto order = text::localizedCaseInsensitiveCompare(a.name(), b.name());
    if (order == 0) return 0;
    return (order < 0) == ascending ? -1 : 1;
}

// Items with the value first, in the given direction; then name and path ascending.
template <typename Value>
int byOptional(const FileFinding& a, const FileFinding& b, const std::optional<Value>& va,
               const std::optional<Value>& vb, bool ascending) {
    // These two results ignore the direction, so items without a value stay last both ways: sizes
    // 10, none, 30 become 30, 10, none when descending and 10, 30, none when ascending.
    if (va && !vb) return -1;
    if (!va && vb) return 1;
    if (va && vb && *va != *vb) return ordered(ascending, *va, *vb);
    if (const int name = byName(a, b, true)) return name;
    return byPath(a, b);
}

int compare(const FileFinding& a, const FileFinding& b, FindingSortKey key, bool ascending) {
    switch (key) {
        case FindingSortKey::recommended:
            // The direction applies to tier and score alike, while the path tie-break stays
            // ascending.
            if (const int tier = ordered(ascending, rank(a.confidence), rank(b.confidence))) return tier;
            if (const int score = ordered(ascending, a.score, b.score)) return score;
            return byPath(a, b);
        case FindingSortKey::name:
            if (const int name = byName(a, b, ascending)) return name;
            return byPath(a, b);
        case FindingSortKey::size:
            return byOptional(a, b, a.byteCount, b.byteCount, ascending);
        case FindingSortKey::dateModified:
            return byOptional(a, b, a.modifiedAt, b.modifiedAt, ascending);
    }
    return 0;
}

}  // namespace

std::vector<FileFinding> arrange(std::vector<FileFinding> findings, FindingSortKey key, FindingSortDirection direction) {
    const bool ascending = direction == FindingSortDirection::ascending;
    std::stable_sort(findings.begin(), findings.end(),
                     [&](const FileFinding& a, const FileFinding& b) { return compare(a, b, key, ascending) < 0; });
    return findings;
}

}  // namespace corvanta::FindingArranger
