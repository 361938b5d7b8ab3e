#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/trash/DSStore.h"
#include "kit/trash/SharedText.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/LargePages.h"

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
using PutBackMap = std::unordered_map<std::string, PutBackInfo>;
using HistoryOriginMap = std::map<std::string, HistoryPutBackOrigin>;

// Item names with their resolved original parent folders: one pair per name, sorted by name in byte
// order (listing order), so that a listing finds its items' parents in one pass rather than by hashing.
// Items from the same folder share its text.
using PutBackParentMap = std::vector<std::pair<std::string, SharedText>>;

// Gathers put-back records one at a time, as a .DS_Store walk yields them.
class PutBackCollector {
public:
    enum class Keeping { everything, parentsOnly };

    // Collecting only parents leaves the "ptbN" records out, for a caller that needs no more.
    // `expectedItems` (the Trash folder's item count, say) sizes the table once.
    explicit PutBackCollector(Keeping keeping = Keeping::everything, std::size_t expectedItems = 0)
        : keeping_(keeping) {
        rawParents_.reserve(expectedItems);
        expectFilledWhole(rawParents_);
    }

    // Whether records of this code are kept, so that a walk can pass the others over.
    bool wants(std::string_view structId) const {
        return structId == "ptbL" || (structId == "ptbN" && keeping_ == Keeping::everything);
    }
    // Keeps a "ptbL" or "ptbN" string record; a later one for the same name replaces the earlier.
    void add(DSRecord&& record);
    // Items with a "ptbL" record, their parents resolved on the volume at `volumeRoot`; "ptbN"
    // gives the original name. Leaves the collector empty.
    PutBackMap take(const std::string& volumeRoot);
    // The same items' resolved parents alone, resolved where they are held. Leaves the collector empty.
    PutBackParentMap takeParents(const std::string& volumeRoot);

private:
    // Sorts the raw parents by name and keeps the latest record of each name.
    void settleRawParents();
    // The one copy held of a raw parent text, which many records repeat.
    SharedText rawParentText(const std::string& text);

    Keeping keeping_;
    PutBackParentMap rawParents_;  // unresolved; in record order, repeats included, until settled
    std::unordered_map<std::string, SharedText> rawTexts_;
    std::unordered_map<std::string, std::string> originalNames_;
};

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
