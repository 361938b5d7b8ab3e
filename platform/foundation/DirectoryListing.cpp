#include "platform/foundation/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {

Result<std::vector<std::string>, Errno> listDirectory(const std::string& path, DirectoryListingOptions options) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return fail(Errno{errno});
    const DirStream stream = DirStream::fromFd(std::move(fd));
    if (!stream) return fail(Errno{errno});
    return listDirectory(stream, options);
}

Result<std::vector<std::string>, Errno> listDirectory(const DirStream& stream, DirectoryListingOptions options) {
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry) {
            if (errno != 0) return fail(Errno{errno});
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (options.skipHiddenItems && name.front() == '.') continue;
        if (names.size() == options.maxEntries) return fail(Errno{E2BIG});
        names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> visibleEntries(const std::string& path) {
    return listDirectory(path, {.skipHiddenItems = true}).valueOr({});
}

}  // namespace corvanta
