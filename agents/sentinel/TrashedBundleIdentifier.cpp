/*
 * Reads a bundle's identifier by opening the bundle, its Contents folder and Info.plist in turn,
 * each relative to the descriptor before it, then reading a bounded number of bytes and parsing
 * them. Holding the descriptors keeps the walk on the same folders even if the bundle is renamed
 * meanwhile. A step that fails ends the whole read with nothing.
 */
#include "agents/sentinel/TrashedBundleIdentifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/UniqueFd.h"
#include "platform/plist/PropertyList.h"

namespace corvanta {
namespace {

std::optional<std::string> readRegularFile(int fd) {
    struct stat info {};
    // fstat examines the file already open, so the file checked is the file read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > maxTrashedInfoPlistBytes) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        // Counted again while reading, because the file may grow after the size check. Exactly
        // 1,048,576 bytes still pass; one more gives nothing.
        if (bytes.size() + static_cast<std::size_t>(n) > maxTrashedInfoPlistBytes) return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::optional<std::string> trashedBundleIdentifier(const std::string& bundlePath) {
    // O_NOFOLLOW covers just the last component of a path, hence a separate open for each level.
    const UniqueFd bundle(::open(bundlePath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!bundle) return std::nullopt;
    const UniqueFd contents(::openat(bundle.get(), "Contents", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!contents) return std::nullopt;
    // Non-blocking, so a named pipe planted as Info.plist cannot stall the agent.
    const UniqueFd info(::openat(contents.get(), "Info.plist", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!info) return std::nullopt;
    const auto bytes = readRegularFile(info.get());
    if (!bytes) return std::nullopt;
    const auto plist = parsePropertyList(*bytes, maxTrashedInfoPlistBytes);
    if (!plist) return std::nullopt;
    const std::string* identifier = plist.value().stringFor("CFBundleIdentifier");
    return identifier ? std::optional<std::string>(*identifier) : std::nullopt;
}

}  // namespace corvanta
