#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/FileIO.h"

namespace corvanta {

// One entry at the top level of a Trash folder.
struct TrashItem {
    std::string name;
    std::string path;
    bool isDirectory = false;  // a real folder, never a symbolic link
    bool isSymlink = false;
    std::optional<std::int64_t> sizeBytes;  // allocated bytes; absent when unknown
    std::optional<Date> dateTrashed;
    bool isDataless = false;  // a cloud item whose content is not on this machine
    std::optional<uid_t> owner;  // absent when the item could not be examined

    friend bool operator==(const TrashItem&, const TrashItem&) = default;
};

struct TrashScanResult {
    std::vector<TrashItem> items;  // listing order
    bool permissionDenied = false;

    friend bool operator==(const TrashScanResult&, const TrashScanResult&) = default;
};

// Answers whether the item at a path is a cloud item whose content is not downloaded. Nothing is on
// Linux, so the scan's default is an empty function; tests pass their own.
using CloudContentProbe = std::function<bool(const std::string& path)>;

// The top level of one Trash folder, listed and held open, its items not yet examined: a scan that
// makes a row of each item knows their number before it builds the first. Reads only.
class TrashListing {
public:
    // Lists the folder; an unlistable one has no items, with permissionDenied() set for a permission error.
    explicit TrashListing(const std::string& trashFolder);

    bool permissionDenied() const { return permissionDenied_; }
    // The entries examine() hands over: all but ".DS_Store".
    std::size_t itemCount() const { return names_.size() - (skipped_ < names_.size() ? 1 : 0); }
    // Examines and measures every entry except ".DS_Store" on up to `threads` threads, the caller's
    // among them, handing each item to `onItem` as it is made, with its place in listing order
    // (0 to itemCount() - 1); its name and path are the receiver's to move. With more than one
    // thread, `onItem` and `notDownloaded` are called from several threads at once.
    void examine(const CloudContentProbe& notDownloaded, const std::function<void(std::size_t, TrashItem&&)>& onItem,
                 unsigned threads = 1) const;

private:
    std::string folder_;
    DirStream stream_;
    ListedNames names_;
    std::size_t skipped_ = 0;  // the place of ".DS_Store" among the names; size() when it is not there
    bool permissionDenied_ = false;
};

// Lists and measures the top level of one Trash folder; reads only.
struct TrashScanner {
    // Entries visited when measuring one folder; beyond it the partial total stands.
    static constexpr std::size_t rollUpLimit = 500'000;
    static constexpr std::string_view skippedName = ".DS_Store";

    // Every entry except ".DS_Store", hidden ones included, measured. Never fails as a whole: an unlistable
    // folder gives no items, with permissionDenied set for a permission error.
    static TrashScanResult scan(const std::string& trashFolder, const CloudContentProbe& notDownloaded = {});
    // `base` plus the allocated size of everything below the folder, not following symbolic links and not
    // counting content that is not downloaded; at most `limit` entries are visited.
    // Absent when the folder cannot be opened and `base` is below 1.
    static std::optional<std::int64_t> directoryAllocatedSize(const std::string& directory, std::int64_t base,
                                                              const CloudContentProbe& notDownloaded = {},
                                                              std::size_t limit = rollUpLimit);
    static bool isPermissionError(Errno error);
};

}  // namespace corvanta
