/*
 * Works out the next selection from the current one and the row acted on. clicked hands over to
 * rangeSelected or toggled, or starts afresh; the selection is taken by value and returned, so a
 * caller must store the result. The anchor left by one call decides where a later range begins.
 */
#include "app/views/trash/LeftoversSelection.h"

#include "app/views/trash/LeftoversText.h"
#include "kit/analysis/SelectionMath.h"

namespace corvanta {

// Keeps a reference to `ids`, so the list must outlive this object.
ShownIDs::ShownIDs(const std::vector<std::string>& ids)
    : count_(ids.size()), idAt_([&ids](std::size_t index) { return std::string_view(ids[index]); }) {}

RowClick rowClick(bool shiftHeld, bool commandHeld) {
    if (shiftHeld) return RowClick::extend;
    return commandHeld ? RowClick::toggle : RowClick::plain;
}

namespace selection {

LeftoversSelection clicked(LeftoversSelection selection, const ShownIDs& shownIDs,
                           const std::string& id, RowClick click) {
    switch (click) {
        case RowClick::extend: return rangeSelected(std::move(selection), shownIDs, id);
        case RowClick::toggle: return toggled(std::move(selection), id);
        case RowClick::plain: break;
    }
    return {{id}, id};
}

LeftoversSelection toggled(LeftoversSelection selection, const std::string& id) {
    // erase returns 0 when the id was not there, and only then is it added. The anchor moves here
    // in both cases.
    if (selection.selectedIDs.erase(id) == 0) selection.selectedIDs.insert(id);
    selection.anchor = id;
    return selection;
}

LeftoversSelection rangeSelected(LeftoversSelection selection, const ShownIDs& shownIDs,
                                 const std::string& id) {
    for (auto& rangeID : SelectionMath::rangePaths(shownIDs, selection.anchor, id))
        selection.selectedIDs.insert(std::move(rangeID));
    // With the anchor on B, Shift-clicks on D and then F both reach from B.
    if (!selection.anchor) selection.anchor = id;
    return selection;
}

LeftoversSelection allToggled(LeftoversSelection selection, const ShownIDs& shownIDs) {
    std::size_t shownSelected = 0;
    for (std::size_t index = 0; index < shownIDs.size(); ++index)
        shownSelected += selection.selectedIDs.count(shownIDs[index]);
    // With two of three shown rows selected, all three end up selected; with three of three, those
    // three are removed. With none shown, nothing is added or removed.
    if (selectToggle(shownIDs.size(), shownSelected).allSelected) {
        for (std::size_t index = 0; index < shownIDs.size(); ++index)
            if (const auto held = selection.selectedIDs.find(shownIDs[index]); held != selection.selectedIDs.end())
                selection.selectedIDs.erase(held);
        selection.anchor.reset();
    } else {
        for (std::size_t index = 0; index < shownIDs.size(); ++index) selection.selectedIDs.emplace(shownIDs[index]);
    }
    return selection;
}

}  // namespace selection

}  // namespace corvanta
