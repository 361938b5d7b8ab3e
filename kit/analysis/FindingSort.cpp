/*
 * Maps sort keys and directions to fixed identifier texts and back, and gives each key a display
 * label and a starting direction. Parsing compares the text with the identifiers of the listed
 * values, so the two ways cannot disagree, but a new key must also join the list in the header to
 * be found.
 */
#include "kit/analysis/FindingSort.h"

namespace corvanta {

std::string_view identifier(FindingSortKey key) {
    switch (key) {
        case FindingSortKey::recommended: return "recommended";
        case FindingSortKey::name: return "name";
        case FindingSortKey::size: return "size";
        case FindingSortKey::dateModified: return "dateModified";
    }
    // Reached only by a value outside the enumerators.
    return "recommended";
}

std::string_view label(FindingSortKey key) {
    switch (key) {
        case FindingSortKey::recommended: return "Recommended";
        case FindingSortKey::name: return "Name";
        case FindingSortKey::size: return "Size";
        case FindingSortKey::dateModified: return "Date modified";
    }
    return "Recommended";
}

FindingSortDirection defaultDirection(FindingSortKey key) {
    // Names start from the beginning of the alphabet; the other keys start with the highest tier,
    // largest size or latest date.
    return key == FindingSortKey::name ? FindingSortDirection::ascending : FindingSortDirection::descending;
}

std::optional<FindingSortKey> findingSortKeyFromIdentifier(std::string_view text) {
    for (const auto key : allFindingSortKeys)
        if (identifier(key) == text) return key;
    return std::nullopt;
}

std::string_view identifier(FindingSortDirection direction) {
    return direction == FindingSortDirection::ascending ? "ascending" : "descending";
}

FindingSortDirection flipped(FindingSortDirection direction) {
    return direction == FindingSortDirection::ascending ? FindingSortDirection::descending
                                                        : FindingSortDirection::ascending;
}

std::optional<FindingSortDirection> findingSortDirectionFromIdentifier(std::string_view text) {
    // The match is case-sensitive: "ascending" is found, "Ascending" is not.
    for (const auto direction : allFindingSortDirections)
        if (identifier(direction) == text) return direction;
    return std::nullopt;
}

}  // namespace corvanta
