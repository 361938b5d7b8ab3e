#pragma once

#include "app/model/AppModel.h"
#include "kit/records/InstalledApplication.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// What a sidebar row stands for: an installed application (by its bundle URL) or a tool, which is
// the section of the same kind.
struct SidebarItem {
    enum class Kind { app, orphans, history, developer, bulk, leftovers };
    Kind kind;
    FileURL url{};  // only for `app`

    static SidebarItem app(FileURL url) { return {Kind::app, std::move(url)}; }
    static SidebarItem tool(Kind kind) { return {kind, {}}; }
    friend bool operator==(const SidebarItem&, const SidebarItem&) = default;
};

namespace SidebarText {

inline constexpr const char* toolsHeader = "Tools";
inline constexpr const char* applicationsHeader = "Applications";
inline constexpr const char* searchPlaceholder = "Name or bundle ID";
inline constexpr const char* searchAccessibleName = "Search applications";
inline constexpr const char* clearSearchHelp = "Clear the search.";
inline constexpr const char* noBundleIdentifier = "No bundle identifier";

struct ToolRow {
    SidebarItem::Kind kind;
    std::string title;
    std::string symbol;
    std::string help;
};

// The "Tools" rows in order; "Developer Files" only while its switch is on.
std::vector<ToolRow> toolRows(bool showDeveloperFiles);
std::string accessibilityIdentifier(const SidebarItem& item);
// Name, bundle identifier (or that there is none) and path, one a line.
std::string applicationHelp(const InstalledApplication& app);
// The name, identifier and path that help holds.
std::vector<std::string> applicationHelpNames(const InstalledApplication& app);
bool isSelected(const SidebarItem& item, AppModel::Section section, const std::optional<FileURL>& selectedApplicationID);

}  // namespace SidebarText

// Model flows the tools start that live outside the model core; an empty one is skipped (the
// section still changes).
struct SidebarFlows {
    std::function<void()> scanOrphans;
    std::function<void()> showOrphanResults;
    std::function<void()> showHistoryStatus;
    std::function<void()> scanDevArtifacts;  // switches to the developer section itself
    std::function<void()> showBulkStatus;
    std::function<void()> scanLeftovers;
    std::function<void()> showLeftoversStatus;
};

// What a click on a row does.
void selectSidebarItem(AppModel& model, const SidebarFlows& flows, const SidebarItem& item);

}  // namespace corvanta
