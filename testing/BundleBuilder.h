#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/plist/PlistValue.h"
#include "testing/PlistFormat.h"

namespace corvanta {

// Writes a macOS-shaped bundle folder: an Info.plist (XML unless asked otherwise) and any files.
// Settings accumulate; nothing touches the disk until build(). Failures throw std::runtime_error.
//   BundleBuilder("/tmp/h/Applications/Tool.app").identifier("com.example.Tool").binaryPlist().build();
class BundleBuilder {
public:
    enum class Layout {
        application,           // Contents/Info.plist
        flatFramework,         // Resources/Info.plist
        versionedFramework,    // Versions/A/Resources/Info.plist, with Versions/Current -> A
    };

    explicit BundleBuilder(std::string path) : path_(std::move(path)) {}

    BundleBuilder& identifier(std::string value) { return info("CFBundleIdentifier", std::move(value)); }
    BundleBuilder& name(std::string value) { return info("CFBundleName", std::move(value)); }
    BundleBuilder& displayName(std::string value) { return info("CFBundleDisplayName", std::move(value)); }
    BundleBuilder& version(std::string value) { return info("CFBundleShortVersionString", std::move(value)); }
    // Names the main executable and writes Contents/MacOS/<name> with these bytes.
    BundleBuilder& executable(std::string name, std::string bytes = "");
    BundleBuilder& info(std::string key, PlistValue value);
    BundleBuilder& binaryPlist() { format_ = PlistFormat::binary; return *this; }
    BundleBuilder& xmlPlist() { format_ = PlistFormat::xml; return *this; }
    BundleBuilder& layout(Layout value) { layout_ = value; return *this; }
    // Writes no Info.plist at all.
    BundleBuilder& withoutInfoPlist() { writesInfoPlist_ = false; return *this; }
    // Writes these bytes as the Info.plist instead of the collected values.
    BundleBuilder& rawInfoPlist(std::string bytes) { rawInfoPlist_ = std::move(bytes); return *this; }
    // A file inside the bundle (path relative to the bundle folder) of `size` bytes.
    BundleBuilder& file(std::string relativePath, std::size_t size = 0, std::optional<Date> modified = std::nullopt);
    // A file inside the bundle holding these bytes.
    BundleBuilder& fileContents(std::string relativePath, std::string bytes) {
        files_.push_back({std::move(relativePath), std::move(bytes), std::nullopt});
        return *this;
    }
    // The bundle folder's own modification date, set last.
    BundleBuilder& modified(Date date) { modified_ = date; return *this; }

    // Writes everything and returns the bundle's path.
    std::string build() const;

private:
    struct File {
        std::string relativePath;
        std::string bytes;
        std::optional<Date> modified;
    };

    std::string path_;
    PlistValue::Dictionary info_;
    PlistFormat format_ = PlistFormat::xml;
    Layout layout_ = Layout::application;
    bool writesInfoPlist_ = true;
    std::optional<std::string> rawInfoPlist_;
    std::vector<File> files_;
    std::optional<Date> modified_;
};

}  // namespace corvanta
