#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvanta {

// Sets the BSD flags of the entry at `path` (a final symbolic link is not followed).
bool setFlagsAtPath(const std::string& path, std::uint32_t flags);
// The BSD flags of the entry at `path`, or nothing when it cannot be read.
std::optional<std::uint32_t> flagsAtPath(const std::string& path);
// Why files under `folder` cannot carry system flags here (no capability, no file-system support),
// or nothing when they can. Tests skip with this reason.
std::optional<std::string> systemFlagsUnavailable(const std::string& folder);
// Lifts every flag below `folder` so that a temporary folder can be removed after a test.
void clearFlagsBelow(const std::string& folder);

}  // namespace corvanta
