/*
 * Finds the running executable through /proc, and works out from a path's trailing components
 * which bundle or folder holds it.
 */
#include "platform/foundation/ApplicationLocation.h"

#include <unistd.h>

#include <array>
#include <climits>

#include "platform/foundation/FileURL.h"

namespace corvanta::ApplicationLocation {

std::string executablePath() {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path without an error, so a result that fills the buffer counts as a
    // failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string bundlePath(const std::string& executable) {
    const std::string folder = paths::deletingLastPathComponent(executable);
    const std::string contents = paths::deletingLastPathComponent(folder);
    const std::string bundle = paths::deletingLastPathComponent(contents);
    // For /x/Foo.app/Contents/MacOS/foo all three tests hold and /x/Foo.app is returned; for
    // /x/build/foo the first fails, giving /x/build.
    const bool inBundle = paths::lastPathComponent(folder) == "MacOS" &&
                          paths::lastPathComponent(contents) == "Contents" && paths::pathExtension(bundle) == "app";
    return inBundle ? bundle : folder;
}

}  // namespace corvanta::ApplicationLocation
