/*
 * Sorts findings into a fixed list of categories and derives the texts and totals shown about
 * them. The categories table and categoryIndex belong together: a kind becomes an index, and the
 * index gives the title, the tooltip and the display order. Grouping copies the findings into one
 * list per category, and sorting and summaries work on those groups. The background and
 * reclaimable-space helpers work on the flat list instead and do not depend on the categories.
 */
#include "app/views/findings/FindingGroups.h"

#include "kit/analysis/FindingArranger.h"
#include "platform/foundation/ByteCountFormatter.h"

namespace corvanta {
namespace {

// Both views point at string literals, so titles handed out from here stay valid for the whole
// run.
struct Category {
    std::string_view title;
    std::string_view tooltip;
};

// In display order; `categoryIndex` below places every kind in one of them.
constexpr std::array<Category, 13> categories = {{
    {"Application", "The application bundle itself."},
    {"Preferences", "Saved settings and options apps store in ~/Library/Preferences."},
    {"Caches",
     "Temporary files apps store to run faster. Safe to remove - a still-installed app just rebuilds them."},
    {"Application Support",
     "Support files apps keep in ~/Library/Application Support: databases, plug-ins, and app data."},
    {"Containers",
     "Private, sandboxed storage macOS gives apps for their own data (~/Library/Containers and Group Containers)."},
    {"State & Logs", "Saved window state, stored web data, and log files apps leave behind."},
    {"Launch & Login Items",
     "Background helpers, launch agents/daemons, and login items apps register to start automatically."},
    {"Application Scripts", "Automation scripts apps were allowed to run (~/Library/Application Scripts)."},
    {"Plug-ins & Extensions", "Plug-ins and app/system extensions apps install."},
    {"Frameworks", "Shared code libraries apps install."},
    {"Installer Receipts", "Records macOS keeps of what app installers placed on disk."},
    {"System & Kernel Extensions", "Low-level system or kernel extensions apps install. These are managed by macOS."},
    {"Other", "Other related files that didn't fit the categories above."},
}};

// The numbers are positions in categories above, so moving or inserting an entry there means
// changing them here as well. Several kinds can share one: savedState, webData and log all give 5,
// "State & Logs".
std::size_t categoryIndex(FindingKind kind) {
    switch (kind) {
    case FindingKind::application: return 0;
    case FindingKind::preference: return 1;
    case FindingKind::cache: return 2;
    case FindingKind::applicationSupport: return 3;
    case FindingKind::container:
    case FindingKind::groupContainer: return 4;
    case FindingKind::savedState:
    case FindingKind::webData:
    case FindingKind::log: return 5;
    case FindingKind::launchAgent:
    case FindingKind::launchDaemon:
    case FindingKind::helper:
    case FindingKind::backgroundItem:
    case FindingKind::backgroundRegistration: return 6;
    case FindingKind::appScript: return 7;
    case FindingKind::plugin: return 8;
    case FindingKind::framework: return 9;
    case FindingKind::installerReceipt: return 10;
    case FindingKind::systemExtension: return 11;
    case FindingKind::other: return 12;
    }
    // A value that no case names still gets a valid index, that of "Other".
    return 12;
}

std::array<std::string_view, 13> titlesOf() {
    std::array<std::string_view, 13> titles{};
    for (std::size_t index = 0; index < categories.size(); ++index) titles[index] = categories[index].title;
    return titles;
}

}  // namespace

// The sum is 64-bit; sizes of 500, none and 700 give 1200.
std::int64_t FindingGroup::totalBytes() const {
    std::int64_t total = 0;
    for (const auto& finding : findings) total += finding.byteCount.value_or(0);
    return total;
}

// Built on the first call and then shared, so the reference can be kept.
const std::array<std::string_view, 13>& findingCategoryTitles() {
    static const auto titles = titlesOf();
    return titles;
}

std::string_view findingCategoryTitle(FindingKind kind) { return categories[categoryIndex(kind)].title; }

// Appending in input order keeps that order inside each category. A cache A, an application B and
// a cache C give Application with B, then Caches with A and C.
std::vector<FindingGroup> cvGroupedFindings(const std::vector<FileFinding>& findings) {
    std::array<std::vector<FileFinding>, 13> lists;
    for (const auto& finding : findings) lists[categoryIndex(finding.kind)].push_back(finding);
    std::vector<FindingGroup> groups;
    // Walking by index yields the display order, and skipping empty lists means each group
    // returned has at least one finding. The lists are local, so they can be moved out.
    for (std::size_t index = 0; index < lists.size(); ++index)
        if (!lists[index].empty()) groups.push_back({std::string(categories[index].title), std::move(lists[index])});
    return groups;
}

// An unknown title gives no tooltip rather than that of "Other".
std::optional<std::string> cvGroupTooltip(std::string_view title) {
    for (const auto& category : categories)
        if (category.title == title) return std::string(category.tooltip);
    return std::nullopt;
}

std::vector<FindingGroup> sortedFindingGroups(const std::vector<FileFinding>& findings, FindingSortKey key,
                                              FindingSortDirection direction) {
    auto groups = cvGroupedFindings(findings);
    // Sorting comes after grouping, so a large cache cannot move ahead of a small preference: the
    // key and direction compare findings within one category.
    for (auto& group : groups) group.findings = FindingArranger::arrange(std::move(group.findings), key, direction);
    return groups;
}

// Findings without a known size still count in the number. Three of them with no size give "3",
// not a total of zero.
std::string groupSummary(const FindingGroup& group) {
    const std::string count = std::to_string(group.findings.size());
    const std::int64_t bytes = group.totalBytes();
    if (bytes < 1) return count;
    return count + " \u00B7 " + formatByteCount(bytes);
}

namespace BackgroundComponents {

// Narrower than the "Launch & Login Items" category, which also takes in backgroundItem and
// backgroundRegistration.
bool contains(FindingKind kind) {
    return kind == FindingKind::launchAgent || kind == FindingKind::launchDaemon || kind == FindingKind::helper;
}

// Returns copies in input order and leaves the input alone, so a finding listed here still appears
// in its group as well.
std::vector<FileFinding> sticky(const std::vector<FileFinding>& findings) {
    std::vector<FileFinding> components;
    for (const auto& finding : findings)
        if (contains(finding.kind)) components.push_back(finding);
    return components;
}

}  // namespace BackgroundComponents

namespace ReclaimableSpace {

// With an application of 900, a cache of 300 and a protected item of 50, the split is 900 and 300.
Split of(const std::vector<FileFinding>& findings) {
    Split split;
    for (const auto& finding : findings) {
        if (finding.isProtectedLocation) continue;
        const std::int64_t bytes = finding.byteCount.value_or(0);
        (finding.kind == FindingKind::application ? split.appBytes : split.supportBytes) += bytes;
    }
    return split;
}

// Sums whatever list it is given without checking a selection, so the caller passes the selected
// findings. Protected items are left out by the split, and a list of nothing else gives no label.
std::optional<std::string> label(const std::vector<FileFinding>& findings) {
    const Split split = of(findings);
    // Each side is tested for at least one byte, so an application of 0 and support files of 300
    // name the support files alone.
    const bool hasApp = split.appBytes >= 1;
    const bool hasSupport = split.supportBytes >= 1;
    if (!hasApp && !hasSupport) return std::nullopt;
    if (!hasApp) return "Selected: " + formatByteCount(split.supportBytes) + " (support files)";
    if (!hasSupport) return "Selected: " + formatByteCount(split.appBytes) + " (app)";
    return "Selected: " + formatByteCount(split.appBytes) + " (app) + " + formatByteCount(split.supportBytes) +
           " (support files)";
}

}  // namespace ReclaimableSpace

}  // namespace corvanta
