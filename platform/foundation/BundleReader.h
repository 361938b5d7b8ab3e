#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/plist/PlistValue.h"

namespace corvanta {

// What a bundle folder says about itself: the information dictionary, without localisation.
struct BundleInfo {
    std::string bundlePath;
    // The Info.plist's root dictionary; empty when the bundle has none or it cannot be read.
    PlistValue infoDictionary;

    // "CFBundleIdentifier" when it is a string.
    std::optional<std::string> bundleIdentifier() const;
    const PlistValue* value(std::string_view key) const { return infoDictionary.find(key); }
    // The value under `key` when it is a string.
    std::optional<std::string> string(std::string_view key) const;
};

// Reads bundle folders the way the platform opens them: the first Info.plist present among
// "Contents/Info.plist", "Resources/Info.plist" (frameworks) and "Versions/Current/Resources/Info.plist".
class BundleReader {
public:
    static constexpr std::size_t maxInfoPlistBytes = 4 * 1024 * 1024;

    // Nothing when `bundlePath` is not a folder; a bundle with a missing, oversized or malformed
    // Info.plist still opens, with an empty information dictionary.
    static std::optional<BundleInfo> read(const std::string& bundlePath);
    // The same, with only the entries under `keys` in the information dictionary: cheaper where few are needed.
    static std::optional<BundleInfo> read(const std::string& bundlePath, std::span<const char* const> keys);
    // The same for the bundle `name` inside the open folder `folder`, looked up relative to it;
    // `bundlePath` is the path the result records.
    static std::optional<BundleInfo> readAt(int folder, const std::string& name, std::string bundlePath,
                                            std::span<const char* const> keys);
};

}  // namespace corvanta
