#pragma once

#include "kit/trash/LeftoverRow.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvanta {

// Row ids (paths), looked up by any text without copying it: a Trash of many rows is checked against
// them row by row.
using RowIDs = std::set<std::string, std::less<>>;

// The Trash manager's selection: row ids and the row a Shift-click range starts from. It may hold
// ids of rows that the search hides or that are gone; whatever acts on it prunes to the rows shown.
struct LeftoversSelection {
    RowIDs selectedIDs;
    std::optional<std::string> anchor;

    friend bool operator==(const LeftoversSelection&, const LeftoversSelection&) = default;
};

// The ids of the shown rows in display order, read where they are held: a Trash of any size is
// never copied to find a range or to select all. Valid while what it reads is.
class ShownIDs {
public:
    ShownIDs() = default;
    ShownIDs(const std::vector<std::string>& ids);  // implicit: a list of ids is read as it is
    ShownIDs(std::size_t count, std::function<std::string_view(std::size_t)> idAt)
        : count_(count), idAt_(std::move(idAt)) {}

    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t index) const { return idAt_(index); }

private:
    std::size_t count_ = 0;
    std::function<std::string_view(std::size_t)> idAt_;
};

// A click on a row, by the modifiers held; Shift wins over Command (Ctrl here).
enum class RowClick { plain, extend, toggle };
RowClick rowClick(bool shiftHeld, bool commandHeld);

// Every function takes the ids of the shown rows in display order.
namespace selection {

// Plain: only this row, anchored there. Extend: the range from the anchor. Toggle: this row flips.
LeftoversSelection clicked(LeftoversSelection selection, const ShownIDs& shownIDs,
                           const std::string& id, RowClick click);
// Flips one row and anchors there.
LeftoversSelection toggled(LeftoversSelection selection, const std::string& id);
// Adds the rows from the anchor to `id` (only `id` without a shown anchor); never removes; an existing
// anchor stays.
LeftoversSelection rangeSelected(LeftoversSelection selection, const ShownIDs& shownIDs,
                                 const std::string& id);
// Select All / Deselect All over the shown rows; hidden rows keep their state. Deselect All also
// drops the anchor.
LeftoversSelection allToggled(LeftoversSelection selection, const ShownIDs& shownIDs);

}  // namespace selection

}  // namespace corvanta
