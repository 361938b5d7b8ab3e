#pragma once

#include <string_view>

namespace corvanta {

// The failure sentences both sides of the helper contract must spell identically: the application
// tells these cases apart from every other failure by comparing the text.
namespace CVHelperFailureMessage {
inline constexpr std::string_view trashFolderUnavailable = "Could not open your Trash folder.";
// The item lies on another volume than the caller's Trash: no rename can take it there.
inline constexpr std::string_view appOnOtherVolume =
    "This app is on a different volume and can't be moved to the Trash without a password.";
inline constexpr std::string_view receiptOnOtherVolume =
    "This receipt is on a different volume and can't be moved to the Trash.";
}  // namespace CVHelperFailureMessage

}  // namespace corvanta
