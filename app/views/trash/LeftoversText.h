#pragma once

#include "kit/trash/LeftoverArranger.h"
#include "kit/common/Calendar.h"
#include "kit/trash/LeftoverRow.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace corvanta {

// The fixed texts, help texts and enabled rules of the Trash manager.
namespace LeftoversText {

inline constexpr const char* title = "Trash";
inline constexpr const char* subtitle =
    "Everything in your Trash. Items the system owns - usually from apps installed or removed with administrator "
    "rights - are marked System-owned; macOS won't let you empty or Put those Back without a password.";
inline constexpr const char* progressLabel = "Checking your Trash…";
inline constexpr const char* emptyTitle = "Your Trash is empty";
inline constexpr const char* emptySymbol = "checkmark.shield";
inline constexpr const char* emptyDescription = "There's nothing in your Trash to manage.";
inline constexpr const char* deniedSymbol = "lock.shield";
inline constexpr const char* deniedTitle = "Full Disk Access needed";
inline constexpr const char* deniedDescription =
    "Corvanta needs Full Disk Access to read your Trash. Grant it in System Settings, then reopen the app.";
inline constexpr const char* openSettingsTitle = "Open Full Disk Access Settings";
inline constexpr const char* openSettingsSymbol = "arrow.up.forward.app";
inline constexpr const char* openSettingsHelp =
    "Open System Settings → Privacy & Security → Full Disk Access so you can turn Corvanta on.";
inline constexpr const char* fullDiskAccessURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
inline constexpr const char* sortMenuHelp = "Change how items are sorted.";
inline constexpr const char* searchPlaceholder = "Search";
inline constexpr const char* searchAccessibleName = "Search the Trash";
inline constexpr const char* clearSearchHelp = "Clear the search.";
inline constexpr const char* noMatchTitle = "No items match your search.";
inline constexpr const char* clearSearchTitle = "Clear search";
inline constexpr const char* systemOwnedBadge = "System-owned";
inline constexpr const char* putBackTitle = "Put Back";
inline constexpr const char* deleteTitle = "Delete…";
inline constexpr const char* deleteHelp =
    "Permanently remove the selected items from your Trash. This cannot be undone.";

}  // namespace LeftoversText

// Which of its states the pane shows, in the order the conditions are tried.
enum class LeftoversContent { progress, notScanned, accessDenied, empty, manager };
LeftoversContent leftoversContent(bool isWorking, const LeftoversScanState& state);

// The whole Trash: "3 items · 1.2 MB".
std::string summaryText(const LeftoversResult& result);

struct SelectToggle {
    bool allSelected = false;  // every shown row is selected (and some are shown)
    std::string title;
    std::string help;
    bool enabled = false;

    friend bool operator==(const SelectToggle&, const SelectToggle&) = default;
};
// By how many rows are shown and how many of those are selected.
SelectToggle selectToggle(std::size_t shownCount, std::size_t shownSelectedCount);

std::string sortMenuTitle(LeftoverSortKey key);  // "Sort: Size"
std::string sortDirectionSymbol(LeftoverSortDirection direction);
std::string sortDirectionHelp(LeftoverSortDirection direction);

// The selected rows themselves, never copies: a selection may hold the whole Trash.
using SelectedRows = std::span<const std::reference_wrapper<const LeftoverRow>>;

// Known, positive sizes only.
std::int64_t selectedBytes(SelectedRows selected);
// "No items selected", or "2 selected · 340 KB".
std::string selectionSummary(SelectedRows selected);
bool putBackEnabled(SelectedRows selected);
std::string putBackHelp(SelectedRows selected);
bool deleteEnabled(SelectedRows selected);

// The triage pill's help: the row's reasons, or that nothing points either way.
std::string triageHelp(const LeftoverRow& row);
// A row's help: when it went to the Trash, or its path when that is unknown.
std::string rowHelp(const LeftoverRow& row, const Calendar& zone);
// The detail line as one sentence for assistive technology.
std::string rowAccessibleDescription(const LeftoverRow& row, Date now, const Calendar& calendar);

}  // namespace corvanta
