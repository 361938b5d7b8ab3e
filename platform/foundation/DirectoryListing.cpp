#include "platform/foundation/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <string_view>

#include "platform/foundation/UniqueFd.h"
#include "platform/text/ByteOrder.h"

namespace corvanta {
namespace {

// Hands each entry but "." and ".." (and, if asked, hidden ones) to `add`, to the stream's end.
template <typename Add>
Result<Done, Errno> readEntries(const DirStream& stream, DirectoryListingOptions options, Add add) {
    std::size_t count = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry) {
            if (errno != 0) return fail(Errno{errno});
            return Done{};
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (options.skipHiddenItems && name.front() == '.') continue;
        if (count == options.maxEntries) return fail(Errno{E2BIG});
        ++count;
        add(*entry);
    }
}

}  // namespace

Result<std::vector<std::string>, Errno> listDirectory(const std::string& path, DirectoryListingOptions options) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return fail(Errno{errno});
    const DirStream stream = DirStream::fromFd(std::move(fd));
    if (!stream) return fail(Errno{errno});
    return listDirectory(stream, options);
}

Result<std::vector<std::string>, Errno> listDirectory(const DirStream& stream, DirectoryListingOptions options) {
    std::vector<std::string> names;
    const auto read = readEntries(stream, options, [&](const dirent& entry) { names.emplace_back(entry.d_name); });
    if (!read) return fail(read.error());
    text::stableSortByBytes(names, [](const std::string& name) -> const std::string& { return name; });
    return names;
}

Result<std::vector<ListedEntry>, Errno> listDirectoryEntries(const DirStream& stream, DirectoryListingOptions options) {
    std::vector<ListedEntry> entries;
    const auto read = readEntries(stream, options, [&](const dirent& entry) {
        const auto kind = entry.d_type == DT_DIR       ? ListedEntry::Kind::folder
                          : entry.d_type == DT_UNKNOWN ? ListedEntry::Kind::unknown
                                                       : ListedEntry::Kind::other;
        entries.push_back({entry.d_name, kind});
    });
    if (!read) return fail(read.error());
    text::stableSortByBytes(entries, [](const ListedEntry& entry) -> const std::string& { return entry.name; });
    return entries;
}

std::vector<std::string> visibleEntries(const std::string& path) {
    return listDirectory(path, {.skipHiddenItems = true}).valueOr({});
}

}  // namespace corvanta
