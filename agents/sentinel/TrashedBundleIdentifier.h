#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace corvanta {

inline constexpr std::size_t maxTrashedInfoPlistBytes = 1024 * 1024;

// "CFBundleIdentifier" of the bundle folder at `bundlePath`, read from "Contents/Info.plist"
// without following a link anywhere below the bundle's parent and refusing an Info.plist larger
// than maxTrashedInfoPlistBytes: anything can be thrown into the Trash. Nothing when the bundle,
// its Info.plist or the identifier cannot be read.
std::optional<std::string> trashedBundleIdentifier(const std::string& bundlePath);

}  // namespace corvanta
