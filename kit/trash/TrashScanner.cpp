#include "kit/trash/TrashScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <limits>
#include <mutex>

#include "platform/foundation/DirectoryReader.h"
#include "platform/foundation/LargePages.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/text/ByteOrder.h"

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
    struct Level {
        DirectoryReader reader;
        std::string path;  // kept only for the probe
    };

    std::vector<std::vector<char>> buffers_;
};

// An entry as listed: its path, and its name, the path's last component followed by a zero byte.
struct ListedItem {
    SharedSlice path;
    SharedSlice name;
};

// The item of the open Trash folder `trashFd` listed as `listed`, examined relative to the descriptor.
TrashItem makeItem(int trashFd, ListedItem&& listed, const CloudContentProbe& notDownloaded,
                   FolderMeasurer& measurer) {
    TrashItem item;
    item.path = std::move(listed.path);
    item.name = std::move(listed.name);
    const char* name = item.name.view().data();
    struct stat info {};
    if (::fstatat(trashFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return item;
    item.dateTrashed = changeTime(info);
    item.owner = info.st_uid;
    item.isSymlink = S_ISLNK(info.st_mode);
    if (item.isSymlink) return item;
    item.isDirectory = S_ISDIR(info.st_mode);
    const std::string probedPath = notDownloaded ? item.path.str() : std::string();
    if (notDownloaded && notDownloaded(probedPath)) {
        item.isDataless = true;
        return item;
    }
    if (!item.isDirectory) {
        item.sizeBytes = allocatedBytes(info);
        return item;
    }
    UniqueFd folder(::openat(trashFd, name, directoryOpenFlags));
    if (!folder) {
        if (allocatedBytes(info) >= 1) item.sizeBytes = allocatedBytes(info);
        return item;
    }
    item.sizeBytes = measurer.rolledUpSize(std::move(folder), probedPath, allocatedBytes(info), notDownloaded,
                                           TrashScanner::rollUpLimit);
    return item;
}

// Writes the paths of a folder's entries one after another into large buffers that never move, so
// that each path is a slice of its buffer from the moment it is written.
class ListedPaths {
public:
    ListedPaths(std::string_view folder, std::size_t expectedBytes) : folder_(folder), bufferBytes_(expectedBytes) {}

    // The entry `name` of the folder, its path followed by a zero byte.
    ListedItem add(std::string_view name) {
        const std::size_t pathBytes = folder_.size() + 1 + name.size();
        if (pathBytes + 1 > capacity_ - used_) {
            capacity_ = std::max(bufferBytes_, pathBytes + 1);
            buffer_ = largeBuffer(capacity_);
            used_ = 0;
        }
        char* path = buffer_.get() + used_;
        std::memcpy(path, folder_.data(), folder_.size());
        path[folder_.size()] = '/';
        std::memcpy(path + folder_.size() + 1, name.data(), name.size());
        path[pathBytes] = '\0';
        used_ += pathBytes + 1;
        return {SharedSlice(buffer_, path, pathBytes), SharedSlice(buffer_, path + folder_.size() + 1, name.size())};
    }

private:
    std::string_view folder_;
    std::size_t bufferBytes_;
    std::shared_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// Entries measured together, handed out whole: a thread that meets large folders takes fewer blocks.
constexpr std::size_t blockItems = 64;
using Block = std::vector<ListedItem>;

// Passes blocks of listed entries from the thread that lists to the threads that measure. At most
// a few wait at once, so that listing never runs far ahead: beyond them the lister measures one
// itself. Blocks are reused once measured.
class BlockQueue {
public:
    explicit BlockQueue(std::size_t mostWaiting) : mostWaiting_(mostWaiting) {}

    // A block to fill: an emptied one, else a new one.
    Block emptyBlock() {
        const std::lock_guard lock(mutex_);
        if (spare_.empty()) {
            Block block;
            block.reserve(blockItems);
            return block;
        }
        Block block = std::move(spare_.back());
        spare_.pop_back();
        return block;
    }
    // Hands `block` on; gives back a block for the caller to measure when too many wait, else none.
    std::optional<Block> put(Block block) {
        std::unique_lock lock(mutex_);
        waiting_.push_back(std::move(block));
        if (waiting_.size() <= mostWaiting_) {
            lock.unlock();
            ready_.notify_one();
            return std::nullopt;
        }
        Block oldest = std::move(waiting_.front());
        waiting_.pop_front();
        return oldest;
    }
    // The next block to measure, waiting for one while the lister goes on; none once it has finished
    // and every block is taken.
    std::optional<Block> take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return finished_ || !waiting_.empty(); });
        if (waiting_.empty()) return std::nullopt;
        Block block = std::move(waiting_.front());
        waiting_.pop_front();
        return block;
    }
    void giveBack(Block block) {
        block.clear();
        const std::lock_guard lock(mutex_);
        spare_.push_back(std::move(block));
    }
    // No more blocks will come.
    void finish() {
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        ready_.notify_all();
    }

private:
    std::size_t mostWaiting_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Block> waiting_;
    std::vector<Block> spare_;
    bool finished_ = false;
};

// Measures blocks on one thread, handing each block's items on under `handing`, so that the
// receiver never sees two blocks at once.
class BlockMeasurer {
public:
    BlockMeasurer(int trashFd, const CloudContentProbe& notDownloaded,
                  const std::function<void(std::span<TrashItem>)>& onItems, std::mutex& handing)
        : trashFd_(trashFd), notDownloaded_(notDownloaded), onItems_(onItems), handing_(handing) {
        items_.reserve(blockItems);
    }

    void measure(Block& block) {
        items_.clear();
        for (ListedItem& listed : block)
            items_.push_back(makeItem(trashFd_, std::move(listed), notDownloaded_, folders_));
        const std::lock_guard lock(handing_);
        onItems_(items_);
    }

private:
    int trashFd_;
    const CloudContentProbe& notDownloaded_;
    const std::function<void(std::span<TrashItem>)>& onItems_;
    std::mutex& handing_;
    FolderMeasurer folders_;
    std::vector<TrashItem> items_;
};

// Where the file system records each entry in at least this many bytes, a folder's size bounds
// how many entries it holds.
constexpr std::uint64_t smallestEntryRecord = 12;
// The guess reserves room, never more than for this many items.
constexpr std::uint64_t mostExpectedItems = 4'000'000;

}  // namespace

TrashListing::TrashListing(const std::string& trashFolder) : folder_(trashFolder) {
    fd_ = UniqueFd(::open(trashFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd_) {
        permissionDenied_ = TrashScanner::isPermissionError(Errno{errno});
        return;
    }
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0 || info.st_size <= 0) return;
    const auto folderBytes = static_cast<std::uint64_t>(info.st_size);
    expectedItems_ = static_cast<std::size_t>(std::min(folderBytes / smallestEntryRecord, mostExpectedItems));
    // The names take at most the folder's bytes; each path adds the folder and a separator.
    expectedPathBytes_ = static_cast<std::size_t>(std::min<std::uint64_t>(
        folderBytes + std::uint64_t{expectedItems_} * (trashFolder.size() + 2), std::uint64_t{64} << 20));
}

bool TrashListing::examine(const CloudContentProbe& notDownloaded,
                           const std::function<void(std::span<TrashItem>)>& onItems, unsigned threads) {
    if (!fd_) return false;
    const int trashFd = fd_.get();
    std::vector<char> readBuffer(readBufferBytes);
    DirectoryReader reader(std::move(fd_), readBuffer);
    ListedPaths paths(folder_, std::max<std::size_t>(expectedPathBytes_, 4096));
    std::mutex handing;
    BlockMeasurer ownMeasurer(trashFd, notDownloaded, onItems, handing);
    // A few blocks waiting per helper keep each busy while the lister goes on.
    BlockQueue queue(4 * std::size_t{threads});
    // A helper that cannot be started runs when it is waited for, and finds no block left.
    std::vector<std::future<void>> helpers;
    for (unsigned helper = 1; helper < threads; ++helper)
        helpers.push_back(std::async(std::launch::async | std::launch::deferred, [&] {
            BlockMeasurer measurer(trashFd, notDownloaded, onItems, handing);
            while (auto block = queue.take()) {
                measurer.measure(*block);
                queue.giveBack(std::move(*block));
            }
        }));
    // Alone, the lister measures each block as it fills; otherwise only those the helpers leave.
    const auto filled = [&](Block block) {
        if (helpers.empty()) {
            ownMeasurer.measure(block);
            block.clear();
            return block;
        }
        if (auto left = queue.put(std::move(block))) {
            ownMeasurer.measure(*left);
            queue.giveBack(std::move(*left));
        }
        return queue.emptyBlock();
    };
    Block block = queue.emptyBlock();
    while (const char* name = reader.next()) {
        if (name == TrashScanner::skippedName) continue;
        block.push_back(paths.add(name));
        if (block.size() == blockItems) block = filled(std::move(block));
    }
    if (!block.empty()) filled(std::move(block));
    queue.finish();
    while (auto left = queue.take()) {
        ownMeasurer.measure(*left);
        queue.giveBack(std::move(*left));
    }
    for (auto& helper : helpers) helper.get();
    if (const auto failure = reader.failure()) {
        permissionDenied_ = TrashScanner::isPermissionError(*failure);
        return false;
    }
    return true;
}

TrashScanResult TrashScanner::scan(const std::string& trashFolder, const CloudContentProbe& notDownloaded) {
    TrashListing listing(trashFolder);
    TrashScanResult result;
    const bool listed = listing.examine(notDownloaded, [&](std::span<TrashItem> items) {
        for (TrashItem& item : items) result.items.push_back(std::move(item));
    });
    result.permissionDenied = listing.permissionDenied();
    if (!listed) result.items.clear();
    text::stableSortByBytes(result.items, [](const TrashItem& item) { return item.name.view(); });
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
