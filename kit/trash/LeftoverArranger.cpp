/*
 * Filters rows by a search text and orders them by one key, working on positions so that rows stay
 * put while they are compared. The positions that match are collected first and then sorted, and
 * arrange moves the rows out in that order. Rows with no size or date come last in either
 * direction, and ties fall back to name and then path. Keys and directions also have string forms,
 * which are read back by trying each listed value.
 */
#include "kit/trash/LeftoverArranger.h"

#include <algorithm>
#include <functional>

#include "kit/common/TextTrimming.h"
#include "platform/text/LocalizedComparison.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace leftover_sort {

std::string rawValue(LeftoverSortKey key) {
    switch (key) {
        case LeftoverSortKey::size: return "size";
        case LeftoverSortKey::name: return "name";
        case LeftoverSortKey::dateTrashed: return "dateTrashed";
        case LeftoverSortKey::kind: return "kind";
    }
    return "size";
}

std::string label(LeftoverSortKey key) {
    switch (key) {
        case LeftoverSortKey::size: return "Size";
        case LeftoverSortKey::name: return "Name";
        case LeftoverSortKey::dateTrashed: return "Date trashed";
        case LeftoverSortKey::kind: return "Kind";
    }
    return "Size";
}

// Text keys start from the beginning of the alphabet; sizes and dates start with the largest and
// the latest.
LeftoverSortDirection defaultDirection(LeftoverSortKey key) {
    return key == LeftoverSortKey::name || key == LeftoverSortKey::kind ? LeftoverSortDirection::ascending
                                                                        : LeftoverSortDirection::descending;
}

// Compares against rawValue itself, so both directions of the mapping share one set of strings.
// The match is exact: "Size", the label, finds nothing. A key has to be in allKeys to be found.
std::optional<LeftoverSortKey> keyFromRawValue(std::string_view raw) {
    for (const auto key : allKeys)
        if (rawValue(key) == raw) return key;
    return std::nullopt;
}

std::string rawValue(LeftoverSortDirection direction) {
    return direction == LeftoverSortDirection::ascending ? "ascending" : "descending";
}

std::optional<LeftoverSortDirection> directionFromRawValue(std::string_view raw) {
    for (const auto direction : allDirections)
        if (rawValue(direction) == raw) return direction;
    return std::nullopt;
}

}  // namespace leftover_sort

namespace {

std::string trimmedLowercased(std::string_view search) {
    return text::lowercased(trimmingWhitespaceAndNewlines(search));
}

// The query must already be lowercased, since only the row's texts are lowercased here. A row
// without an original location can match by name alone.
bool matches(const LeftoverRow& row, const std::string& query) {
    if (text::lowercased(row.name).find(query) != std::string::npos) return true;
    return row.originalLocation && text::lowercased(row.originalLocation->str()).find(query) != std::string::npos;
}

// Always ascending, whatever the chosen direction.
bool tieBreak(const LeftoverRow& a, const LeftoverRow& b) {
    // Names that differ only in case compare as equal here, so the path decides between them.
    if (const auto byName = text::localizedCaseInsensitiveCompare(a.name, b.name); byName != 0) return byName < 0;
    return a.path < b.path;
}

// Known values first in both directions; then by value in the direction; then the tie-break.
template <typename T>
bool byOptional(const LeftoverRow& a, const LeftoverRow& b, const std::optional<T>& x, const std::optional<T>& y,
                bool ascending) {
    // Sizes 5, none and 9 come out as 5, 9, none when ascending and as 9, 5, none when descending.
    // Two rows that both lack the value go on to the tie-break.
    if (x.has_value() != y.has_value()) return x.has_value();
    if (x && *x != *y) return ascending ? *x < *y : *x > *y;
    return tieBreak(a, b);
}

// The returned function outlives this call, so each lambda captures the direction by value.
std::function<bool(const LeftoverRow&, const LeftoverRow&)> comparator(LeftoverSortKey key, bool ascending) {
    switch (key) {
        case LeftoverSortKey::size:
            return [ascending](const LeftoverRow& a, const LeftoverRow& b) {
                return byOptional(a, b, a.sizeBytes, b.sizeBytes, ascending);
            };
        case LeftoverSortKey::dateTrashed:
            return [ascending](const LeftoverRow& a, const LeftoverRow& b) {
                return byOptional(a, b, a.dateTrashed, b.dateTrashed, ascending);
            };
        case LeftoverSortKey::name:
            return [ascending](const LeftoverRow& a, const LeftoverRow& b) {
                const auto order = text::localizedCaseInsensitiveCompare(a.name, b.name);
                if (order != 0) return ascending ? order < 0 : order > 0;
                // The names are already known to be equal, so only the path is left to compare,
                // ascending even when the names run descending.
                return a.path < b.path;
            };
        case LeftoverSortKey::kind:
            return [ascending](const LeftoverRow& a, const LeftoverRow& b) {
                const auto order = text::localizedCaseInsensitiveCompare(a.kindLabel, b.kindLabel);
                if (order != 0) return ascending ? order < 0 : order > 0;
                return tieBreak(a, b);
            };
    }
    return tieBreak;
}

}  // namespace

std::vector<LeftoverRow> LeftoverArranger::arrange(std::vector<LeftoverRow> rows, std::string_view search,
                                                   LeftoverSortKey key, LeftoverSortDirection direction) {
    std::vector<LeftoverRow> arranged;
    // The positions are complete before the first row is moved and each occurs once, so no row is
    // compared or moved again after it has been emptied.
    for (const std::size_t position : arrangedPositions(rows, search, key, direction))
        arranged.push_back(std::move(rows[position]));
    return arranged;
}

std::vector<std::size_t> LeftoverArranger::arrangedPositions(const std::vector<LeftoverRow>& rows,
                                                             std::string_view search, LeftoverSortKey key,
                                                             LeftoverSortDirection direction) {
    // A search of nothing but whitespace trims to an empty query, which keeps every row.
    const std::string query = trimmedLowercased(search);
    std::vector<std::size_t> positions;
    positions.reserve(rows.size());
    for (std::size_t position = 0; position < rows.size(); ++position)
        if (query.empty() || matches(rows[position], query)) positions.push_back(position);
    const auto before = comparator(key, direction == LeftoverSortDirection::ascending);
    // Positions are collected in input order and the sort is stable, so rows that tie on
    // everything, path included, stay in the order they came in.
    const auto rowBefore = [&](std::size_t a, std::size_t b) { return before(rows[a], rows[b]); };
    // Rows fresh from a scan are already in size order: one pass over them is then enough.
    if (!std::ranges::is_sorted(positions, rowBefore)) std::ranges::stable_sort(positions, rowBefore);
    return positions;
}

std::vector<LeftoverRow> LeftoverArranger::arrange(std::vector<LeftoverRow> rows, std::string_view search,
                                                   LeftoverSortKey key) {
    return arrange(std::move(rows), search, key, leftover_sort::defaultDirection(key));
}

}  // namespace corvanta
