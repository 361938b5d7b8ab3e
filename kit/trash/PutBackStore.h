#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/trash/DSStore.h"
#include "kit/trash/NameList.h"
#include "kit/trash/SharedText.h"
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
using PutBackMap = std::unordered_map<std::string, PutBackInfo>;
using HistoryOriginMap = std::map<std::string, HistoryPutBackOrigin, std::less<>>;

// Item names with their resolved original parent folders, one per name, in byte order of the names
// (listing order), so that items sorted alike find their parents in one pass. The names lie in one
// buffer and the items from one folder share its text, so that a Trash of many items costs a few
// allocations rather than some per item.
class PutBackParents {
public:
    PutBackParents() = default;

    std::size_t size() const { return names_.size(); }
    std::string_view name(std::size_t index) const { return names_.name(index); }
    const SharedText& parent(std::size_t index) const { return folders_[names_.number(index)]; }

private:
    friend class PutBackCollector;
    PutBackParents(NameList names, std::vector<SharedText> folders)
        : names_(std::move(names)), folders_(std::move(folders)) {}

    NameList names_;  // sorted, numbered by their folders
    std::vector<SharedText> folders_;
};

// Gathers put-back records one at a time, as a .DS_Store walk yields them.
class PutBackCollector {
public:
    enum class Keeping { everything, parentsOnly };

    // Collecting only parents leaves the "ptbN" records out, for a caller that needs no more.
    // `expectedItems` (the Trash folder's item count, say) reserves room for their names.
    explicit PutBackCollector(Keeping keeping = Keeping::everything, std::size_t expectedItems = 0);

    // Whether records of this code are kept, so that a walk can pass the others over.
    bool wants(std::string_view structId) const {
        return structId == "ptbL" || (structId == "ptbN" && keeping_ == Keeping::everything);
    }
    // Keeps a "ptbL" or "ptbN" string record; a later one for the same name replaces the earlier.
    // Copies what it keeps, so that a walk may reuse the record's room for the next.
    void add(const DSRecord& record);
    // Items with a "ptbL" record, their parents resolved on the volume at `volumeRoot`; "ptbN"
    // gives the original name. Leaves the collector empty.
    PutBackMap take(const std::string& volumeRoot);
    // The same items' resolved parents alone, each distinct folder resolved once. Leaves the collector empty.
    PutBackParents takeParents(const std::string& volumeRoot);

private:
    // The number of a raw parent text in rawTexts_, which holds each text once however many records repeat it.
    std::uint32_t rawParentNumber(const std::string& text);

    Keeping keeping_;
    NameList rawParents_;  // each record's name with its raw parent's number, in record order
    std::vector<std::string> rawTexts_;
    std::unordered_map<std::string, std::uint32_t> rawNumbers_;
    std::uint32_t lastRaw_ = 0;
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
    static std::optional<PutBackInfo> infoFrom(const std::string& originalPath, std::string_view trashName);
    // The history origin of `trashName` when the item's trashed date lies within the match window.
    static std::optional<PutBackInfo> applicableFallback(std::string_view trashName, std::optional<Date> dateTrashed,
                                                         const HistoryOriginMap& origins);
};

}  // namespace corvanta
