#pragma once

#include <string_view>

namespace corvanta {

// The one failure sentence both sides of the helper contract must spell identically: the
// application tells this case apart from every other failure by comparing the text.
namespace CVHelperFailureMessage {
inline constexpr std::string_view trashFolderUnavailable = "Could not open your Trash folder.";
}  // namespace CVHelperFailureMessage

}  // namespace corvanta
