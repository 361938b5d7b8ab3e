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

enum class Presence { absent, regularFile, other };

// Asked before opening, because opening a FIFO planted as Info.plist would block the reader.
Presence presence(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? Presence::absent : Presence::other;
    return S_ISREG(info.st_mode) ? Presence::regularFile : Presence::other;
}

PlistValue readInfoDictionary(const std::string& bundlePath) {
    for (const char* location : infoPlistLocations) {
        const std::string path = paths::appendingPathComponent(bundlePath, location);
        const Presence found = presence(path);
        if (found == Presence::absent) continue;
        if (found == Presence::other) return PlistValue::Dictionary{};
        const auto bytes = readFile(path, BundleReader::maxInfoPlistBytes);
        if (!bytes) return PlistValue::Dictionary{};
        auto parsed = parsePropertyList(bytes.value(), BundleReader::maxInfoPlistBytes);
        if (!parsed || !parsed.value().dictionary()) return PlistValue::Dictionary{};
        return std::move(parsed).value();
    }
    return PlistValue::Dictionary{};
}

}  // namespace

std::optional<std::string> BundleInfo::bundleIdentifier() const { return string("CFBundleIdentifier"); }

std::optional<std::string> BundleInfo::string(std::string_view key) const {
    const std::string* text = infoDictionary.stringFor(key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<BundleInfo> BundleReader::read(const std::string& bundlePath) {
    if (!isDirectory(bundlePath)) return std::nullopt;
    return BundleInfo{bundlePath, readInfoDictionary(bundlePath)};
}

}  // namespace corvanta
