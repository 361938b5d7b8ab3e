#pragma once

#include "kit/records/FileFinding.h"

#include <optional>
#include <string>

namespace corvanta {

// What one finding row says; every text comes from the finding's own values, shown literally.
namespace FindingRowText {

inline constexpr const char* registrationHelp =
    "This macOS registration is shown for review. Corvanta does not change it.";
inline constexpr const char* sizeHelp =
    "Estimated allocated size; directory totals may not include every nested file.";
inline constexpr const char* administratorBadge = "Needs approval";
inline constexpr const char* administratorBadgeHelp =
    "This is a root-owned app (e.g. from the Mac App Store). You can tick and remove it like any other - macOS just "
    "needs an administrator approval to move it. It still lands recoverable in the Trash.";
inline constexpr const char* turnOffTitle = "Turn Off & Clean Up";
inline constexpr const char* turnOffHelp =
    "Disable this leftover background item so it can no longer run at login, stop it if running, and move its "
    "leftover files to the Trash (recoverable, no password). macOS keeps an inert record you can clear in System "
    "Settings.";

// A registration has no tick box; in-use and protected items have a disabled one.
bool hasTickBox(const FileFinding& finding);
bool isTickable(const FileFinding& finding);
// The display name, else the file name.
std::string name(const FileFinding& finding);
// A registration's full path; with a display name, the file name without its extension; else the folder.
std::string location(const FileFinding& finding);
std::string kindSymbol(FindingKind kind);
std::string kindHelp(FindingKind kind);
std::string nameHelp(FindingKind kind);
std::string selectionHelp(const FileFinding& finding, bool isSelected);
std::string tickSymbol(bool isSelected);
std::string tickAccessibleName(const FileFinding& finding);
std::string tickAccessibleValue(bool isSelected);
// The byte formatter's text; none without a size.
std::optional<std::string> size(const FileFinding& finding);
// "checkmark.circle" (green) for evidence that adds points, "info.circle" (grey) for evidence that only explains.
bool evidenceCounts(const MatchEvidence& evidence);
std::string evidenceSymbol(const MatchEvidence& evidence);

}  // namespace FindingRowText
}  // namespace corvanta
