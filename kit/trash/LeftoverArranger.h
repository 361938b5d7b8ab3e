#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/trash/LeftoverRow.h"

namespace corvanta {

enum class LeftoverSortDirection { ascending, descending };
enum class LeftoverSortKey { size, name, dateTrashed, kind };

namespace leftover_sort {

inline constexpr std::array<LeftoverSortKey, 4> allKeys = {LeftoverSortKey::size, LeftoverSortKey::name,
                                                           LeftoverSortKey::dateTrashed, LeftoverSortKey::kind};
inline constexpr std::array<LeftoverSortDirection, 2> allDirections = {LeftoverSortDirection::ascending,
                                                                       LeftoverSortDirection::descending};

std::string rawValue(LeftoverSortKey key);
std::string label(LeftoverSortKey key);
LeftoverSortDirection defaultDirection(LeftoverSortKey key);
std::optional<LeftoverSortKey> keyFromRawValue(std::string_view raw);

std::string rawValue(LeftoverSortDirection direction);
std::optional<LeftoverSortDirection> directionFromRawValue(std::string_view raw);

}  // namespace leftover_sort

// Search and sort of the Trash manager's rows.
struct LeftoverArranger {
    // Rows whose name or original location contains the trimmed, lower-cased search text, sorted by the key.
    // Rows without a size or date stay last in either direction; ties go by name, then path, ascending.
    static std::vector<LeftoverRow> arrange(std::vector<LeftoverRow> rows, std::string_view search,
                                            LeftoverSortKey key, LeftoverSortDirection direction);
    static std::vector<LeftoverRow> arrange(std::vector<LeftoverRow> rows, std::string_view search,
                                            LeftoverSortKey key);
    // The same arrangement as positions in `rows`, so that a large Trash is arranged without copying it.
    static std::vector<std::size_t> arrangedPositions(const std::vector<LeftoverRow>& rows, std::string_view search,
                                                      LeftoverSortKey key, LeftoverSortDirection direction);
};

}  // namespace corvanta
