/*
 * Collects bundle settings in memory and writes them in one pass. build() creates the folder, then
 * the Info.plist, then the files in the order they were added, and leaves the collected settings
 * unchanged.
 */
#include "testing/BundleBuilder.h"

#include "platform/foundation/FileURL.h"
#include "platform/plist/PropertyList.h"
#include "testing/FixtureFiles.h"

namespace corvanta {

BundleBuilder& BundleBuilder::executable(std::string name, std::string bytes) {
    // The name is copied into the path here, because the next statement moves it away.
    files_.push_back({"Contents/MacOS/" + name, std::move(bytes), std::nullopt});
    return info("CFBundleExecutable", std::move(name));
}

BundleBuilder& BundleBuilder::info(std::string key, PlistValue value) {
    // The last value set for a key wins, whether it came from here or from a named setter.
    info_.insert_or_assign(std::move(key), std::move(value));
    return *this;
}

BundleBuilder& BundleBuilder::file(std::string relativePath, std::size_t size, std::optional<Date> modified) {
    files_.push_back({std::move(relativePath), std::string(size, 'x'), modified});
    return *this;
}

std::string BundleBuilder::build() const {
    fixture::makeFolder(path_);
    if (writesInfoPlist_) {
        std::string infoPlistPath;
        switch (layout_) {
            case Layout::application: infoPlistPath = "Contents/Info.plist"; break;
            case Layout::flatFramework: infoPlistPath = "Resources/Info.plist"; break;
            case Layout::versionedFramework:
                infoPlistPath = "Versions/A/Resources/Info.plist";
                fixture::makeSymlink(paths::appendingPathComponent(path_, "Versions/Current"), "A");
                break;
        }
        const PlistValue info(info_);
        // Raw bytes take precedence over both the collected values and the chosen format.
        const std::string bytes = rawInfoPlist_ ? *rawInfoPlist_
                                  : format_ == PlistFormat::binary ? binaryPropertyList(info)
                                                                    : xmlPropertyList(info);
        fixture::writeFile(paths::appendingPathComponent(path_, infoPlistPath), bytes);
    }
    for (const File& file : files_) {
        fixture::writeFile(paths::appendingPathComponent(path_, file.relativePath), file.bytes, file.modified);
    }
    // Creating entries in a folder updates its modification date, so this has to follow all the
    // writes.
    if (modified_) fixture::setModified(path_, *modified_);
    return path_;
}

}  // namespace corvanta
