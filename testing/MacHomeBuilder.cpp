/*
 * Maps paths relative to the home onto absolute ones and passes the writing to the fixture
 * helpers. Every kind of file goes through textFile(), so sized files and property lists are
 * written the same way as text. The builder keeps no record of what it wrote; its only state is
 * the home path.
 */
#include "testing/MacHomeBuilder.h"

#include "platform/foundation/FileURL.h"
#include "platform/plist/PropertyList.h"
#include "testing/FixtureFiles.h"

namespace corvanta {

std::string MacHomeBuilder::path(std::string_view relativePath) const {
    return paths::appendingPathComponent(home_, relativePath);
}

MacHomeBuilder& MacHomeBuilder::standardFolders() {
    for (const char* folder : {"Applications", ".Trash", "Desktop", "Documents", "Downloads", "Library/Application Support",
                               "Library/Caches", "Library/Containers", "Library/Group Containers", "Library/LaunchAgents",
                               "Library/Logs", "Library/Preferences", "Library/Saved Application State",
                               "Library/Application Scripts", "Library/HTTPStorages", "Library/WebKit"}) {
        fixture::makeFolder(path(folder));
    }
    return *this;
}

std::string MacHomeBuilder::file(std::string_view relativePath, std::size_t size, std::optional<Date> modified) const {
    // The contents are built in memory first, so a size of 4096 means a string of 4096 'x' bytes,
    // and 0 gives an empty file.
    return textFile(relativePath, std::string(size, 'x'), modified);
}

std::string MacHomeBuilder::textFile(std::string_view relativePath, const std::string& contents,
                                     std::optional<Date> modified) const {
    const std::string target = path(relativePath);
    fixture::writeFile(target, contents, modified);
    return target;
}

std::string MacHomeBuilder::folder(std::string_view relativePath, std::optional<Date> modified) const {
    const std::string target = path(relativePath);
    fixture::makeFolder(target, modified);
    return target;
}

std::string MacHomeBuilder::plist(std::string_view relativePath, const PlistValue& value, PlistFormat format,
                                  std::optional<Date> modified) const {
    // The binary form may contain zero bytes; std::string carries its length, so they are kept.
    return textFile(relativePath, format == PlistFormat::binary ? binaryPropertyList(value) : xmlPropertyList(value), modified);
}

std::string MacHomeBuilder::symlink(std::string_view relativePath, const std::string& target) const {
    const std::string link = path(relativePath);
    // Only the link's own path is placed below the home. The target is passed on as given, so a
    // caller who wants one inside the home passes path(...) or a target relative to the link.
    fixture::makeSymlink(link, target);
    return link;
}

}  // namespace corvanta
