/*
 * Lists the top level of a Trash folder and measures what each entry occupies. Each name becomes
 * an item filled from lstat, and a folder's size comes from a walk that keeps a stack of open
 * directory streams instead of recursing. Links found on the way are not followed, and the bytes
 * of content the probe reports as not downloaded are left out.
 */
#include "kit/removal/TrashScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

constexpr int directoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are 4096
// bytes. A sparse file therefore counts for less than its length.
std::int64_t allocatedBytes(const struct stat& info) { return static_cast<std::int64_t>(info.st_blocks) * 512; }

// Serves as the date of trashing: a rename commonly updates the change time but leaves the item's
// modification time alone.
Date changeTime(const struct stat& info) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(info.st_ctim.tv_sec) +
                                                           std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
}

// On overflow the builtin stores the wrapped sum, so the total is replaced by the maximum.
void addSaturating(std::int64_t& total, std::int64_t amount) {
    if (__builtin_add_overflow(total, amount, &total)) total = std::numeric_limits<std::int64_t>::max();
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Fills as much as it can and leaves the remaining fields at their defaults: a failed lstat keeps
// just name and path, a link also gets its date and owner, and an item not downloaded is marked as
// such without being measured.
TrashItem makeItem(const std::string& folder, const std::string& name, const CloudContentProbe& notDownloaded) {
    TrashItem item;
    item.name = name;
    item.path = folder + "/" + name;
    struct stat info {};
    if (::lstat(item.path.c_str(), &info) != 0) return item;
    item.dateTrashed = changeTime(info);
    item.owner = info.st_uid;
    item.isSymlink = S_ISLNK(info.st_mode);
    if (item.isSymlink) return item;
    item.isDirectory = S_ISDIR(info.st_mode);
    if (notDownloaded && notDownloaded(item.path)) {
        item.isDataless = true;
        return item;
    }
    item.sizeBytes = item.isDirectory
                         ? TrashScanner::directoryAllocatedSize(item.path, allocatedBytes(info), notDownloaded)
                         : std::optional<std::int64_t>(allocatedBytes(info));
    return item;
}

}  // namespace

TrashScanResult TrashScanner::scan(const std::string& trashFolder, const CloudContentProbe& notDownloaded) {
    const auto names = listDirectory(trashFolder);
    // A folder that cannot be listed gives no items; the flag tells a permission failure from
    // others, such as a missing folder.
    if (!names) return {{}, isPermissionError(names.error())};
    TrashScanResult result;
    result.items.reserve(names.value().size());
    for (const auto& name : names.value())
        if (name != skippedName) result.items.push_back(makeItem(trashFolder, name, notDownloaded));
    return result;
}

std::optional<std::int64_t> TrashScanner::directoryAllocatedSize(const std::string& directory, std::int64_t base,
                                                                 const CloudContentProbe& notDownloaded,
                                                                 std::size_t limit) {
    struct Level {
        DirStream stream;
        std::string path;
    };
    DirStream top = DirStream::fromFd(UniqueFd(::open(directory.c_str(), directoryOpenFlags)));
    // An unopenable folder counts with its own blocks alone; when those are 0 too, the size is
    // reported as unknown, not as zero.
    if (!top) return base >= 1 ? std::optional<std::int64_t>(base) : std::nullopt;

    std::int64_t total = base;
    std::size_t counted = 0;
    std::vector<Level> stack;
    stack.push_back({std::move(top), directory});
    while (!stack.empty()) {
        const dirent* entry = ::readdir(stack.back().stream.get());
        if (entry == nullptr) {
            stack.pop_back();
            continue;
        }
        if (isDotOrDotDot(entry->d_name)) continue;
        // The limit covers entries of all depths, links included, and reaching it ends the whole
        // walk. With a limit of 2 and three entries the third is not added, and the partial total
        // is returned.
        if (counted == limit) break;
        ++counted;
        // Entries are examined and opened relative to this descriptor, so renaming a folder above
        // does not divert the walk.
        const int parent = ::dirfd(stack.back().stream.get());
        struct stat info {};
        if (::fstatat(parent, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode)) continue;
        std::string path;
        // The text path is needed just for the probe and for a deeper level, so without a probe it
        // is not built for plain files.
        if (notDownloaded || S_ISDIR(info.st_mode)) path = stack.back().path + "/" + entry->d_name;
        if (!notDownloaded || !notDownloaded(path)) addSaturating(total, allocatedBytes(info));
        if (!S_ISDIR(info.st_mode)) continue;
        // A folder that cannot be opened is passed over, as the platform's enumerator does.
        DirStream child = DirStream::fromFd(UniqueFd(::openat(parent, entry->d_name, directoryOpenFlags)));
        if (child) stack.push_back({std::move(child), std::move(path)});
    }
    return total;
}

bool TrashScanner::isPermissionError(Errno error) { return error.code == EPERM || error.code == EACCES; }

}  // namespace corvanta
