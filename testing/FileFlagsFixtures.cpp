/*
 * Sets, reads and probes file flags by path for tests. `openParent` opens the containing folder,
 * and `FileFlags` then works on the last name inside it. `systemFlagsUnavailable` tries the
 * immutable flag on a real file, while `clearFlagsBelow` walks a tree to lift flags again.
 */
#include "testing/FileFlagsFixtures.h"

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/foundation/FileFlags.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

UniqueFd openParent(const std::string& path) {
    return UniqueFd(::open(paths::deletingLastPathComponent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

bool setFlagsAtPath(const std::string& path, std::uint32_t flags) {
    const UniqueFd parent = openParent(path);
    return parent && FileFlags::setAt(parent.get(), paths::lastPathComponent(path), flags).ok();
}

std::optional<std::uint32_t> flagsAtPath(const std::string& path) {
    const UniqueFd parent = openParent(path);
    if (!parent) return std::nullopt;
    const auto status = FileFlags::statAt(parent.get(), paths::lastPathComponent(path));
    if (!status) return std::nullopt;
    return status.value().flags;
}

std::optional<std::string> systemFlagsUnavailable(const std::string& folder) {
    const std::string probe = folder + "/.flags-probe";
    std::ofstream(probe).put('x');
    const UniqueFd parent = openParent(probe);
    const auto set = FileFlags::setAt(parent.get(), ".flags-probe", FileFlags::SF_IMMUTABLE);
    // Read back while the flag is still set. The lift that follows has to come before the unlink,
    // because an immutable file cannot be removed.
    const auto read = flagsAtPath(probe);
    (void)FileFlags::setAt(parent.get(), ".flags-probe", 0);
    ::unlink(probe.c_str());
    if (!set) return "the file system or the process cannot set the immutable attribute: " +
                     std::string(std::strerror(set.error().code));
    // Setting can succeed on a file system that does not keep the flag, so the value read back
    // decides.
    if (!read || !(*read & FileFlags::SF_IMMUTABLE)) return "the file system does not report the immutable attribute";
    return std::nullopt;
}

void clearFlagsBelow(const std::string& folder) {
    ::nftw(
        folder.c_str(),
        [](const char* path, const struct stat*, int type, struct FTW*) {
            // FTW_PHYS reports links as themselves, and they are skipped. Returning 0 keeps the
            // walk going when an entry's flags could not be lifted.
            if (type != FTW_SL) setFlagsAtPath(path, 0);
            return 0;
        },
        16, FTW_PHYS);
}

}  // namespace corvanta
