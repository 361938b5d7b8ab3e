#include "platform/foundation/BundleReader.h"

#include <fcntl.h>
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

using Keys = std::optional<std::span<const char* const>>;

// The first Info.plist present, read: absent when none is; empty when the first present one is not
// a regular file, is oversized or is malformed. Reading opens without blocking, so a FIFO planted as
// Info.plist is no hazard. Every key is kept when no `keys` are given.
std::optional<PlistValue> readInfoDictionary(int folder, const std::string& bundle, Keys keys) {
    for (const char* location : infoPlistLocations) {
        const std::string path = paths::appendingPathComponent(bundle, location);
        const auto bytes = readFileAt(folder, path.c_str(), BundleReader::maxInfoPlistBytes);
        if (!bytes) {
            if (bytes.error().code == ENOENT || bytes.error().code == ENOTDIR) continue;
            return PlistValue::Dictionary{};
        }
        auto parsed = keys ? parsePropertyListKeys(bytes.value(), BundleReader::maxInfoPlistBytes, *keys)
                           : parsePropertyList(bytes.value(), BundleReader::maxInfoPlistBytes);
        if (!parsed || !parsed.value().dictionary()) return PlistValue::Dictionary{};
        return std::move(parsed).value();
    }
    return std::nullopt;
}

// `bundle` is looked up relative to `folder`; `bundlePath` is what the result records.
std::optional<BundleInfo> readBundle(int folder, const std::string& bundle, std::string bundlePath, Keys keys) {
    // An Info.plist could be opened only through a folder, so the folder check waits until none was.
    auto info = readInfoDictionary(folder, bundle, keys);
    if (info && info->dictionary() && !info->dictionary()->empty()) return BundleInfo{std::move(bundlePath), std::move(*info)};
    struct stat status {};
    if (::fstatat(folder, bundle.c_str(), &status, 0) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
    return BundleInfo{std::move(bundlePath), info ? std::move(*info) : PlistValue::Dictionary{}};
}

}  // namespace

std::optional<std::string> BundleInfo::bundleIdentifier() const { return string("CFBundleIdentifier"); }

std::optional<std::string> BundleInfo::string(std::string_view key) const {
    const std::string* text = infoDictionary.stringFor(key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<BundleInfo> BundleReader::read(const std::string& bundlePath) {
    return readBundle(AT_FDCWD, bundlePath, bundlePath, std::nullopt);
}

std::optional<BundleInfo> BundleReader::read(const std::string& bundlePath, std::span<const char* const> keys) {
    return readBundle(AT_FDCWD, bundlePath, bundlePath, keys);
}

std::optional<BundleInfo> BundleReader::readAt(int folder, const std::string& name, std::string bundlePath,
                                               std::span<const char* const> keys) {
    return readBundle(folder, name, std::move(bundlePath), keys);
}

}  // namespace corvanta
