#include "app/views/trash/LeftoversSelection.h"

#include "app/views/trash/LeftoversText.h"
#include "kit/analysis/SelectionMath.h"

#include <algorithm>

namespace corvanta {

RowClick rowClick(bool shiftHeld, bool commandHeld) {
    if (shiftHeld) return RowClick::extend;
    return commandHeld ? RowClick::toggle : RowClick::plain;
}

namespace selection {

LeftoversSelection clicked(LeftoversSelection selection, const std::vector<std::string>& shownIDs,
                           const std::string& id, RowClick click) {
    switch (click) {
        case RowClick::extend: return rangeSelected(std::move(selection), shownIDs, id);
        case RowClick::toggle: return toggled(std::move(selection), id);
        case RowClick::plain: break;
    }
    return {{id}, id};
}

LeftoversSelection toggled(LeftoversSelection selection, const std::string& id) {
    if (selection.selectedIDs.erase(id) == 0) selection.selectedIDs.insert(id);
    selection.anchor = id;
    return selection;
}

LeftoversSelection rangeSelected(LeftoversSelection selection, const std::vector<std::string>& shownIDs,
                                 const std::string& id) {
    for (auto& rangeID : SelectionMath::rangePaths(shownIDs, selection.anchor, id))
        selection.selectedIDs.insert(std::move(rangeID));
    if (!selection.anchor) selection.anchor = id;
    return selection;
}

LeftoversSelection allToggled(LeftoversSelection selection, const std::vector<std::string>& shownIDs) {
    const auto shownSelected = std::ranges::count_if(
        shownIDs, [&](const std::string& id) { return selection.selectedIDs.count(id) != 0; });
    if (selectToggle(shownIDs.size(), std::size_t(shownSelected)).allSelected) {
        for (const auto& id : shownIDs) selection.selectedIDs.erase(id);
        selection.anchor.reset();
    } else {
        selection.selectedIDs.insert(shownIDs.begin(), shownIDs.end());
    }
    return selection;
}

}  // namespace selection

}  // namespace corvanta
