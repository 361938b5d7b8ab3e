#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/plist/PlistValue.h"
#include "testing/BundleBuilder.h"

namespace corvanta {

// Builds a macOS-shaped home folder inside a folder the caller owns (a TemporaryFolder, the demo
// home). Paths are relative to the home; each call writes at once, creates missing parents,
// returns the absolute path and throws std::runtime_error when the disk refuses.
//   MacHomeBuilder home(folder.path());
//   home.standardFolders();
//   home.app("Applications/Tool.app").identifier("com.example.Tool").binaryPlist().build();
//   home.file("Library/Caches/com.example.Tool/cache.db", 4096, someDate);
class MacHomeBuilder {
public:
    explicit MacHomeBuilder(std::string homePath) : home_(std::move(homePath)) {}

    const std::string& home() const { return home_; }
    std::string path(std::string_view relativePath) const;

    // The folders a fresh user account has: Applications, .Trash and the usual Library folders.
    MacHomeBuilder& standardFolders();

    // A bundle at this path below the home; call build() on it to write it.
    BundleBuilder app(std::string_view relativePath) const { return BundleBuilder(path(relativePath)); }

    std::string file(std::string_view relativePath, std::size_t size = 0, std::optional<Date> modified = std::nullopt) const;
    std::string textFile(std::string_view relativePath, const std::string& contents, std::optional<Date> modified = std::nullopt) const;
    std::string folder(std::string_view relativePath, std::optional<Date> modified = std::nullopt) const;
    std::string plist(std::string_view relativePath, const PlistValue& value, PlistFormat format = PlistFormat::xml,
                      std::optional<Date> modified = std::nullopt) const;
    std::string symlink(std::string_view relativePath, const std::string& target) const;

private:
    std::string home_;
};

}  // namespace corvanta
