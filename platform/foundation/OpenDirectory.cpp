/*
 * Walks down from "/" with each openat relative to the folder just opened, so renaming a folder
 * already passed cannot redirect the rest of the walk.
 */
#include "platform/foundation/OpenDirectory.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/foundation/FileURL.h"

namespace corvanta {

Result<UniqueFd, Errno> openDirectoryWithoutLinks(const std::string& absolutePath) {
    if (absolutePath.empty() || absolutePath.front() != '/') return fail(Errno{EINVAL});
    const auto components = paths::pathComponents(absolutePath);
    // Intermediate folders need search permission only, so they are opened as paths.
    UniqueFd current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current) return fail(Errno{errno});
    // Component 0 is "/", already open; for "/" alone the loop does not run.
    for (std::size_t i = 1; i < components.size(); ++i) {
        const std::string& name = components[i];
        if (name == "." || name == "..") return fail(Errno{EINVAL});
        UniqueFd next(::openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return fail(Errno{errno});
        current = std::move(next);
    }
    // An O_PATH descriptor cannot list entries, so the folder is reopened for reading through
    // itself, without looking its name up again.
    UniqueFd opened(::openat(current.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened) return fail(Errno{errno});
    return opened;
}

}  // namespace corvanta
