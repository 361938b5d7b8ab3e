#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// The hand-off URL the Trash agent and the file-manager extension open to hand an application
// to Corvanta: "corvanta://uninstall?path=<path>" and, from the agent only, "&source=sentinel".
namespace HandoffLink {

inline constexpr std::string_view sentinelSource = "sentinel";

// Every query value is percent-encoded except letters, digits and "-._~/", so a file name can
// neither add nor change query items.
std::string uninstallURL(std::string_view applicationPath, std::optional<std::string_view> source = std::nullopt);

std::string percentEncodedQueryValue(std::string_view value);

}  // namespace HandoffLink
}  // namespace corvanta
