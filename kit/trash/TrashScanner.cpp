#include "kit/trash/TrashScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <limits>

#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/DirectoryReader.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

constexpr int directoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::int64_t allocatedBytes(const struct stat& info) { return static_cast<std::int64_t>(info.st_blocks) * 512; }

Date changeTime(const struct stat& info) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(info.st_ctim.tv_sec) +
                                                           std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
}

void addSaturating(std::int64_t& total, std::int64_t amount) {
    if (__builtin_add_overflow(total, amount, &total)) total = std::numeric_limits<std::int64_t>::max();
}

// Large enough for a few hundred entries per read, as a directory stream's buffer is.
constexpr std::size_t readBufferBytes = 32 * 1024;

// Measures folders one after another, keeping one read buffer per depth for them all.
class FolderMeasurer {
public:
    // `base` plus everything below the open folder at `path` (see directoryAllocatedSize).
    std::int64_t rolledUpSize(UniqueFd top, const std::string& path, std::int64_t base,
                              const CloudContentProbe& notDownloaded, std::size_t limit) {
        std::vector<Level> stack;
        const auto enter = [&](UniqueFd folder, std::string folderPath) {
            if (buffers_.size() == stack.size()) buffers_.emplace_back(readBufferBytes);
            stack.push_back({DirectoryReader(std::move(folder), buffers_[stack.size()]), std::move(folderPath)});
        };
        std::int64_t total = base;
        std::size_t counted = 0;
        enter(std::move(top), notDownloaded ? path : std::string());
        while (!stack.empty()) {
            const char* name = stack.back().reader.next();
            if (name == nullptr) {
                stack.pop_back();
                continue;
            }
            if (counted == limit) break;
            ++counted;
            const int parent = stack.back().reader.fd();
            struct stat info {};
            if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode)) continue;
            std::string entryPath;
            if (notDownloaded) entryPath = stack.back().path + "/" + name;
            if (!notDownloaded || !notDownloaded(entryPath)) addSaturating(total, allocatedBytes(info));
            if (!S_ISDIR(info.st_mode)) continue;
            // A folder that cannot be opened is passed over, as the platform's enumerator does.
            UniqueFd child(::openat(parent, name, directoryOpenFlags));
            if (child) enter(std::move(child), std::move(entryPath));
        }
        return total;
    }

private:
    // Large enough for a few hundred entries per read, as a directory stream's buffer is.
    static constexpr std::size_t readBufferBytes = 32 * 1024;

    struct Level {
        DirectoryReader reader;
        std::string path;  // kept only for the probe
    };

    std::vector<std::vector<char>> buffers_;
};

// Made at its exact size: one allocation, and no spare room kept in each of many items.
std::string childPath(const std::string& folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append(1, '/').append(name);
    return path;
}

// The item `name` of the open Trash folder at `trashFolder`, examined relative to its descriptor.
// `name` is followed by a zero byte.
TrashItem makeItem(int trashFd, const std::string& trashFolder, std::string_view name,
                   const CloudContentProbe& notDownloaded, FolderMeasurer& measurer) {
    TrashItem item;
    item.path = childPath(trashFolder, name);
    item.name = name;
    struct stat info {};
    if (::fstatat(trashFd, name.data(), &info, AT_SYMLINK_NOFOLLOW) != 0) return item;
    item.dateTrashed = changeTime(info);
    item.owner = info.st_uid;
    item.isSymlink = S_ISLNK(info.st_mode);
    if (item.isSymlink) return item;
    item.isDirectory = S_ISDIR(info.st_mode);
    if (notDownloaded && notDownloaded(item.path)) {
        item.isDataless = true;
        return item;
    }
    if (!item.isDirectory) {
        item.sizeBytes = allocatedBytes(info);
        return item;
    }
    UniqueFd folder(::openat(trashFd, name.data(), directoryOpenFlags));
    if (!folder) {
        if (allocatedBytes(info) >= 1) item.sizeBytes = allocatedBytes(info);
        return item;
    }
    item.sizeBytes = measurer.rolledUpSize(std::move(folder), item.path, allocatedBytes(info), notDownloaded,
                                           TrashScanner::rollUpLimit);
    return item;
}

}  // namespace

TrashListing::TrashListing(const std::string& trashFolder) : folder_(trashFolder) {
    UniqueFd fd(::open(trashFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        permissionDenied_ = TrashScanner::isPermissionError(Errno{errno});
        return;
    }
    stream_ = DirStream::fromFd(std::move(fd));
    if (!stream_) {
        permissionDenied_ = TrashScanner::isPermissionError(Errno{errno});
        return;
    }
    auto names = listNames(stream_);
    if (!names) {
        permissionDenied_ = TrashScanner::isPermissionError(names.error());
        return;
    }
    names_ = std::move(names).value();
    skipped_ = names_.size();
    for (std::size_t index = 0; index < names_.size(); ++index)
        if (names_.name(index) == TrashScanner::skippedName) skipped_ = index;
}

void TrashListing::examine(const CloudContentProbe& notDownloaded,
                           const std::function<void(std::size_t, TrashItem&&)>& onItem, unsigned threads) const {
    if (!stream_) return;
    const std::size_t count = itemCount();
    // Handed out a block at a time, so that a thread that meets large folders takes fewer of them.
    constexpr std::size_t blockItems = 64;
    std::atomic<std::size_t> nextBlock{0};
    const auto measureBlocks = [&] {
        FolderMeasurer measurer;
        for (std::size_t first; (first = nextBlock.fetch_add(blockItems, std::memory_order_relaxed)) < count;)
            for (std::size_t place = first; place < std::min(first + blockItems, count); ++place)
                onItem(place, makeItem(::dirfd(stream_.get()), folder_, names_.name(place + (place >= skipped_)),
                                       notDownloaded, measurer));
    };
    // A helper that cannot be started runs when it is waited for, and finds no block left.
    std::vector<std::future<void>> helpers;
    for (unsigned helper = 1; helper < threads; ++helper)
        helpers.push_back(std::async(std::launch::async | std::launch::deferred, measureBlocks));
    measureBlocks();
    for (auto& helper : helpers) helper.get();
}

TrashScanResult TrashScanner::scan(const std::string& trashFolder, const CloudContentProbe& notDownloaded) {
    const TrashListing listing(trashFolder);
    TrashScanResult result{{}, listing.permissionDenied()};
    result.items.resize(listing.itemCount());
    listing.examine(notDownloaded, [&](std::size_t place, TrashItem&& item) { result.items[place] = std::move(item); });
    return result;
}
std::optional<std::int64_t> TrashScanner::directoryAllocatedSize(const std::string& directory, std::int64_t base,
                                                                 const CloudContentProbe& notDownloaded,
                                                                 std::size_t limit) {
    UniqueFd top(::open(directory.c_str(), directoryOpenFlags));
    if (!top) return base >= 1 ? std::optional<std::int64_t>(base) : std::nullopt;
    return FolderMeasurer().rolledUpSize(std::move(top), directory, base, notDownloaded, limit);
}

bool TrashScanner::isPermissionError(Errno error) { return error.code == EPERM || error.code == EACCES; }

}  // namespace corvanta
