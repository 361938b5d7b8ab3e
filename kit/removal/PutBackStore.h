#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/removal/DSStore.h"
#include "platform/foundation/Date.h"

namespace corvanta {

// Where one Trash item goes back to.
struct PutBackInfo {
    std::string trashName;
    std::string originalParent;  // absolute folder path
    std::string originalName;

    friend bool operator==(const PutBackInfo&, const PutBackInfo&) = default;
};

// Where the uninstall history says a trashed item came from.
struct HistoryPutBackOrigin {
    std::string originalPath;
    Date trashedAt;

    friend bool operator==(const HistoryPutBackOrigin&, const HistoryPutBackOrigin&) = default;
};

// Keyed by the item's name in the Trash.
using PutBackMap = std::map<std::string, PutBackInfo>;
using HistoryOriginMap = std::map<std::string, HistoryPutBackOrigin>;

// Turns .DS_Store records and history origins into put-back information.
struct PutBackStore {
    // A history origin applies only to an item trashed within this many seconds of the recorded removal.
    static constexpr double historyMatchWindowSeconds = 600;

    // Items with a "ptbL" string record; the latest record per name wins; "ptbN" gives the original name.
    static PutBackMap resolve(const std::vector<DSRecord>& records, const std::string& volumeRoot);
    // A "ptbL" value (relative to its volume) as an absolute folder path on the volume at `volumeRoot`.
    static std::string normalizeParent(const std::string& rawParent, const std::string& volumeRoot);
    // Absent unless the path has an absolute parent and a usable last component.
    static std::optional<PutBackInfo> infoFrom(const std::string& originalPath, const std::string& trashName);
    // The history origin of `trashName` when the item's trashed date lies within the match window.
    static std::optional<PutBackInfo> applicableFallback(const std::string& trashName, std::optional<Date> dateTrashed,
                                                         const HistoryOriginMap& origins);
};

}  // namespace corvanta
