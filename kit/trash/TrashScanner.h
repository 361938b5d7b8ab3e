#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/trash/SharedText.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// One entry at the top level of a Trash folder. Its name and path lie in a buffer shared with the
// other items listed with it; the name is the path's last component.
struct TrashItem {
    SharedSlice name;
    SharedSlice path;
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

// The top level of one Trash folder, held open, its entries not yet read: they are listed and
// measured together, so that a large Trash is measured from its first entries on. Reads only.
class TrashListing {
public:
    // Opens the folder; one that cannot be opened has no items, with permissionDenied() set for a
    // permission error.
    explicit TrashListing(const std::string& trashFolder);

    bool permissionDenied() const { return permissionDenied_; }
    // The items the folder can hold by its size, where the file system records each entry in at
    // least twelve bytes (at most a few million); others may hold more, so it is a guess to reserve by.
    std::size_t expectedItems() const { return expectedItems_; }
    // Lists every entry except ".DS_Store" and measures each as it is listed, on up to `threads`
    // threads: the caller's lists, and measures too when it is alone or has listed everything. The
    // items go to `onItems` a block at a time, one block at a time, from whichever thread measured
    // them; their order is the file system's, and with several threads blocks come in any order.
    // `notDownloaded` may be called from several threads at once. False when the folder could not be
    // read to its end (permissionDenied() then tells whether for lack of permission); the items
    // handed over are then not all of them. Call once.
    bool examine(const CloudContentProbe& notDownloaded, const std::function<void(std::span<TrashItem>)>& onItems,
                 unsigned threads = 1);

private:
    std::string folder_;
    UniqueFd fd_;
    std::size_t expectedItems_ = 0;
    std::size_t expectedPathBytes_ = 0;
    bool permissionDenied_ = false;
};

// Lists and measures the top level of one Trash folder; reads only.
struct TrashScanner {
    // Entries visited when measuring one folder; beyond it the partial total stands.
    static constexpr std::size_t rollUpLimit = 500'000;
    static constexpr std::string_view skippedName = ".DS_Store";

    // Every entry except ".DS_Store", hidden ones included, measured, in listing order (names in byte
    // order). Never fails as a whole: an unlistable folder gives no items, with permissionDenied set
    // for a permission error.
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
