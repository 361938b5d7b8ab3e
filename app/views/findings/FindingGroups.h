#pragma once

#include "kit/records/FileFinding.h"
#include "kit/analysis/FindingSort.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// The findings of one category; `id` is the category title and the group's identity in the list.
struct FindingGroup {
    std::string id;
    std::vector<FileFinding> findings;

    // Sum of the sizes, a missing size counting as 0.
    std::int64_t totalBytes() const;

    friend bool operator==(const FindingGroup&, const FindingGroup&) = default;
};

// The thirteen category titles in display order.
const std::array<std::string_view, 13>& findingCategoryTitles();
std::string_view findingCategoryTitle(FindingKind kind);

// The categories that hold at least one finding, in display order; inside a category the input order.
std::vector<FindingGroup> cvGroupedFindings(const std::vector<FileFinding>& findings);
// The tooltip of the category whose title equals `title` exactly.
std::optional<std::string> cvGroupTooltip(std::string_view title);
// The groups with each category sorted on its own; the category order never changes.
std::vector<FindingGroup> sortedFindingGroups(const std::vector<FileFinding>& findings, FindingSortKey key,
                                              FindingSortDirection direction);
// "3" or "3 · 12 KB": the count alone while the group totals less than one byte.
std::string groupSummary(const FindingGroup& group);

// Launch agents, launch daemons and privileged helpers: easy to miss in a long list, so shown apart.
namespace BackgroundComponents {
bool contains(FindingKind kind);
std::vector<FileFinding> sticky(const std::vector<FileFinding>& findings);
}  // namespace BackgroundComponents

namespace ReclaimableSpace {
struct Split {
    std::int64_t appBytes = 0;
    std::int64_t supportBytes = 0;
    friend bool operator==(const Split&, const Split&) = default;
};
// Sizes of the application bundle and of everything else; protected-location items count in neither.
Split of(const std::vector<FileFinding>& findings);
// "Selected: 12 MB (app) + 3 KB (support files)", a side dropped when it is under one byte; none when both are.
std::optional<std::string> label(const std::vector<FileFinding>& findings);
}  // namespace ReclaimableSpace

}  // namespace corvanta
