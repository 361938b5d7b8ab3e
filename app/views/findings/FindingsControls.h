#pragma once

#include "kit/records/FileFinding.h"
#include "kit/analysis/FindingSort.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// What the control row under the findings list reads.
struct FindingsControlInput {
    bool isApplicationRunning = false;
    std::size_t safeSelectableCount = 0;
    std::size_t likelySafeSelectableCount = 0;
    bool hasRemovableFinding = false;  // a finding neither in use nor in a protected location
    std::size_t selectedCount = 0;
    bool isWorking = false;
    bool showsResetToDefaults = false;
};

struct ControlState {
    bool shown = false;
    bool enabled = false;
    std::string tooltip;
    friend bool operator==(const ControlState&, const ControlState&) = default;
};

// Every button of the control row; at most one of Select Safe and Select Likely-Safe is shown.
struct FindingsControls {
    ControlState selectSafe;
    ControlState selectLikelySafe;
    ControlState selectAll;
    ControlState clear;
    ControlState reset;
    ControlState moveToTrash;
    std::string selectionCount;  // "3 selected"
    friend bool operator==(const FindingsControls&, const FindingsControls&) = default;
};

namespace FindingsControlText {
inline constexpr const char* selectSafe = "Select Safe";
inline constexpr const char* selectLikelySafe = "Select Likely-Safe";
inline constexpr const char* selectAll = "Select All";
inline constexpr const char* clear = "Clear";
inline constexpr const char* reset = "Reset\u2026";
inline constexpr const char* moveToTrashAccessibleName = "Move Selected to Trash";
inline constexpr const char* sizeLineHelp =
    "Total allocated size of the selected items, split into the app bundle and its support files. Directory totals "
    "may not include every nested file.";
inline constexpr const char* sortMenuHelp = "Change how these items are sorted.";
}  // namespace FindingsControlText

// Safe to Remove (or Probably Leftover) findings that are tickable without administrator rights.
std::size_t safeSelectableCount(const std::vector<FileFinding>& findings);
std::size_t likelySafeSelectableCount(const std::vector<FileFinding>& findings);
bool hasRemovableFinding(const std::vector<FileFinding>& findings);

FindingsControls findingsControls(const FindingsControlInput& input);

// The sort bar.
std::string sortMenuTitle(FindingSortKey key);
std::string sortDirectionSymbol(FindingSortDirection direction);
std::string sortDirectionHelp(FindingSortDirection direction);

}  // namespace corvanta
