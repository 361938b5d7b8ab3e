#include "platform/foundation/BundleReader.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/plist/PropertyList.h"

namespace corvanta {
namespace {

constexpr const char* infoPlistLocations[] = {
    "Contents/Info.plist",
    "Resources/Info.plist",
    "Versions/Current/Resources/Info.plist",
};

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The first Info.plist present, read: absent when none is; empty when the first present one is not
// a regular file, is oversized or is malformed. Reading opens without blocking, so a FIFO planted as
// Info.plist is no hazard.
std::optional<PlistValue> readInfoDictionary(const std::string& bundlePath) {
    for (const char* location : infoPlistLocations) {
        const auto bytes = readFile(paths::appendingPathComponent(bundlePath, location), BundleReader::maxInfoPlistBytes);
        if (!bytes) {
            if (bytes.error().code == ENOENT || bytes.error().code == ENOTDIR) continue;
            return PlistValue::Dictionary{};
        }
        auto parsed = parsePropertyList(bytes.value(), BundleReader::maxInfoPlistBytes);
        if (!parsed || !parsed.value().dictionary()) return PlistValue::Dictionary{};
        return std::move(parsed).value();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> BundleInfo::bundleIdentifier() const { return string("CFBundleIdentifier"); }

std::optional<std::string> BundleInfo::string(std::string_view key) const {
    const std::string* text = infoDictionary.stringFor(key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<BundleInfo> BundleReader::read(const std::string& bundlePath) {
    // An Info.plist could be opened only through a folder, so the folder check waits until none was.
    auto info = readInfoDictionary(bundlePath);
    if (info && info->dictionary() && !info->dictionary()->empty()) return BundleInfo{bundlePath, std::move(*info)};
    if (!isDirectory(bundlePath)) return std::nullopt;
    return BundleInfo{bundlePath, info ? std::move(*info) : PlistValue::Dictionary{}};
}

}  // namespace corvanta
