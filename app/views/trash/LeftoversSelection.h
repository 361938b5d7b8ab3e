#pragma once

#include "kit/removal/LeftoverRow.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvanta {

// The Trash manager's selection: row ids (paths) and the row a Shift-click range starts from. It may
// hold ids of rows that the search hides or that are gone; whatever acts on it prunes to the rows shown.
struct LeftoversSelection {
    std::set<std::string> selectedIDs;
    std::optional<std::string> anchor;

    friend bool operator==(const LeftoversSelection&, const LeftoversSelection&) = default;
};

// A click on a row, by the modifiers held; Shift wins over Command (Ctrl here).
enum class RowClick { plain, extend, toggle };
RowClick rowClick(bool shiftHeld, bool commandHeld);

// Every function takes the ids of the shown rows in display order.
namespace selection {

// Plain: only this row, anchored there. Extend: the range from the anchor. Toggle: this row flips.
LeftoversSelection clicked(LeftoversSelection selection, const std::vector<std::string>& shownIDs,
                           const std::string& id, RowClick click);
// Flips one row and anchors there.
LeftoversSelection toggled(LeftoversSelection selection, const std::string& id);
// Adds the rows from the anchor to `id` (only `id` without a shown anchor); never removes; an existing
// anchor stays.
LeftoversSelection rangeSelected(LeftoversSelection selection, const std::vector<std::string>& shownIDs,
                                 const std::string& id);
// Select All / Deselect All over the shown rows; hidden rows keep their state. Deselect All also
// drops the anchor.
LeftoversSelection allToggled(LeftoversSelection selection, const std::vector<std::string>& shownIDs);

}  // namespace selection

}  // namespace corvanta
