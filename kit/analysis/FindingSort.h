#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// The ways a findings list can be sorted, in menu order.
enum class FindingSortKey { recommended, name, size, dateModified };
enum class FindingSortDirection { ascending, descending };

inline constexpr std::array<FindingSortKey, 4> allFindingSortKeys = {
    FindingSortKey::recommended, FindingSortKey::name, FindingSortKey::size, FindingSortKey::dateModified};
inline constexpr std::array<FindingSortDirection, 2> allFindingSortDirections = {FindingSortDirection::ascending,
                                                                                 FindingSortDirection::descending};

std::string_view identifier(FindingSortKey key);
std::string_view label(FindingSortKey key);
FindingSortDirection defaultDirection(FindingSortKey key);
// Exact match of the identifier text; any other text gives no key.
std::optional<FindingSortKey> findingSortKeyFromIdentifier(std::string_view text);

std::string_view identifier(FindingSortDirection direction);
FindingSortDirection flipped(FindingSortDirection direction);
std::optional<FindingSortDirection> findingSortDirectionFromIdentifier(std::string_view text);

}  // namespace corvanta
