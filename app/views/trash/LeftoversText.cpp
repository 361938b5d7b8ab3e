/*
 * Decides which content the Trash pane shows and words its summaries, buttons and row help. These
 * are functions of their arguments alone, with no state kept between calls. Totals and conditions
 * are worked out in small functions that the wording then reuses, as selectionSummary does with
 * selectedBytes and putBackHelp with putBackEnabled.
 */
#include "app/views/trash/LeftoversText.h"

#include "kit/trash/LeftoverRowText.h"
#include "platform/foundation/ByteCountFormatter.h"

#include <algorithm>

namespace corvanta {

// Work in progress wins over any scan state, even one that already holds a result. The result is
// read only for the scanned kind.
LeftoversContent leftoversContent(bool isWorking, const LeftoversScanState& state) {
    if (isWorking) return LeftoversContent::progress;
    switch (state.kind) {
        case LeftoversScanState::Kind::notScanned: return LeftoversContent::notScanned;
        case LeftoversScanState::Kind::accessDenied: return LeftoversContent::accessDenied;
        case LeftoversScanState::Kind::scanned: break;
    }
    return state.result.isEmpty() ? LeftoversContent::empty : LeftoversContent::manager;
}

std::string summaryText(const LeftoversResult& result) {
    const auto count = result.totalTrashItems();
    return std::to_string(count) + (count == 1 ? " item" : " items") + " · " + formatByteCount(result.totalBytes());
}

SelectToggle selectToggle(std::size_t shownCount, std::size_t shownSelectedCount) {
    // An empty list does not count as all selected, although 0 equals 0: the title stays "Select
    // All" and the button is disabled. selection::allToggled relies on the same answer.
    const bool all = shownCount != 0 && shownSelectedCount == shownCount;
    return {.allSelected = all,
            .title = all ? "Deselect All" : "Select All",
            .help = all ? "Clear the selection." : "Select every item shown.",
            .enabled = shownCount != 0};
}

std::string sortMenuTitle(LeftoverSortKey key) { return "Sort: " + leftover_sort::label(key); }

std::string sortDirectionSymbol(LeftoverSortDirection direction) {
    return direction == LeftoverSortDirection::ascending ? "arrow.up" : "arrow.down";
}

std::string sortDirectionHelp(LeftoverSortDirection direction) {
    return direction == LeftoverSortDirection::ascending ? "Sorted ascending. Click to reverse (descending)."
                                                         : "Sorted descending. Click to reverse (ascending).";
}

// Unknown sizes and sizes not above zero add nothing: 500, unknown and 1500 give 2000.
std::int64_t selectedBytes(SelectedRows selected) {
    std::int64_t total = 0;
    for (const LeftoverRow& row : selected)
        if (row.sizeBytes && *row.sizeBytes > 0) total += *row.sizeBytes;
    return total;
}

// The count covers all selected rows, including those of unknown size that are missing from the
// byte total.
std::string selectionSummary(SelectedRows selected) {
    if (selected.empty()) return "No items selected";
    return std::to_string(selected.size()) + " selected · " + formatByteCount(selectedBytes(selected));
}

// One row with an original location is enough; an empty selection gives false.
bool putBackEnabled(SelectedRows selected) {
    return std::ranges::any_of(selected, [](const LeftoverRow& row) { return row.originalLocation.has_value(); });
}

std::string putBackHelp(SelectedRows selected) {
    // An empty selection gets the general text even though putBackEnabled is false for it. The
    // other text appears only when not one selected row has an original location.
    if (selected.empty() || putBackEnabled(selected))
        return "Return the selected items to the folders they came from. Nothing is deleted.";
    return "Some selected items have no saved original location, so macOS can't Put them back.";
}

bool deleteEnabled(SelectedRows selected) { return !selected.empty(); }

std::string triageHelp(const LeftoverRow& row) {
    // Without reasons the help still names the lane, so the pill has a text to show.
    if (row.triageReasons.empty()) return triage_lane::label(row.triageLane) + ": no strong signals either way.";
    std::string joined;
    for (const auto reason : row.triageReasons) joined.append(joined.empty() ? "" : " · ").append(reason);
    return joined;
}

std::string rowHelp(const LeftoverRow& row, const Calendar& zone) {
    // The path stands in when dateTooltip has no value to give.
    return dateTooltip(row, zone).value_or(row.path.str());
}

// Lane and date are always present; badge, origin and size join only when the row has them, each
// bringing its own comma. A root-owned row with both others reads badge, lane, date, origin, size.
std::string rowAccessibleDescription(const LeftoverRow& row, Date now, const Calendar& calendar) {
    std::string description;
    if (row.isRootOwned) description += std::string(LeftoversText::systemOwnedBadge) + ", ";
    description += triage_lane::label(row.triageLane) + ", " + dateText(row, now, calendar);
    if (row.originalLocation) description += ", from " + row.originalLocation->str();
    if (row.sizeBytes) description += ", " + sizeText(row);
    return description;
}

}  // namespace corvanta
