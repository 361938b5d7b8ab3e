#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvanta::FinderExtensionState {

// The user's election for the extension, from the plug-in tool's listing.
enum class Election { enabled, off, notFound, unknown };

std::string_view description(Election election);
Election election(std::string_view output, std::string_view bundleIdentifier);
// Absent when no line names the extension; "!" lines count as not enabled here.
std::optional<bool> isEnabled(std::string_view output, std::string_view bundleIdentifier);

}  // namespace corvanta::FinderExtensionState
