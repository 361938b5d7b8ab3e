#include "kit/trash/LeftoversScanner.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <functional>
#include <future>

#include "kit/trash/ConfidenceScorer.h"
#include "kit/trash/DSStore.h"
#include "kit/trash/TrashCategorizer.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/LargePages.h"
#include "platform/foundation/Processors.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/text/ByteOrder.h"
#include "platform/text/LocalizedComparison.h"

namespace corvanta {
namespace {

// The folder a .DS_Store record gives for an item's name; none when none does.
using RecordedParent = std::function<std::optional<SharedText>(const std::string& name)>;

// The recorded parent folder of the row's item: from the .DS_Store, else from the history.
std::optional<SharedText> recordedParent(const LeftoverRow& row, const RecordedParent& putBackParent,
                                         const HistoryOriginMap& historyOrigins) {
    if (auto parent = putBackParent(row.name)) return parent;
    if (auto fallback = PutBackStore::applicableFallback(row.name, row.dateTrashed, historyOrigins))
        return std::move(fallback->originalParent);
    return std::nullopt;
}

// Walks the Trash folder's ".DS_Store" into the collector, a window at a time whatever its size;
// false when it is missing, not a regular file or malformed.
bool collectPutBack(const std::string& trashRoot, PutBackCollector& collector) {
    // Not blocking and not following a link: a FIFO or link planted in its place is passed over.
    const UniqueFd fd(::open((trashRoot + "/.DS_Store").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const auto walked = DSStore::walk(DSBytes(fd.get(), static_cast<std::uint64_t>(info.st_size)),
                                      [&](DSRecord&& record) { collector.add(std::move(record)); },
                                      [&](std::string_view structId) { return collector.wants(structId); });
    return walked.ok();
}

// A recorded origin inside this very Trash folder says nothing useful about where the item belongs.
std::optional<SharedText> originalLocation(std::optional<SharedText> parent, const std::string& trashRoot) {
    if (!parent) return std::nullopt;
    const std::string& folder = *parent;
    if (folder.empty() || folder == trashRoot || (folder.starts_with(trashRoot) && folder[trashRoot.size()] == '/'))
        return std::nullopt;
    return parent;
}

using RootOwnership = std::function<bool(const TrashItem&)>;

// Root's item while Corvanta runs as someone else; what the user owns never is, root included.
bool isSystemOwned(uid_t owner, uid_t user) { return owner == 0 && user != 0; }

// Days from the day each item was trashed to today. Items trashed together share their second, so
// each second's day is looked up on the calendar once, in a small table of recent seconds.
class DaysInTrash {
public:
    DaysInTrash(Date now, const Calendar& calendar) : calendar_(calendar), today_(calendar.dayNumber(now)) {}

    std::int64_t of(Date trashed) {
        const auto second = std::chrono::floor<std::chrono::seconds>(trashed).time_since_epoch().count();
        Slot& slot = slots_[static_cast<std::uint64_t>(second) % slots_.size()];
        if (!slot.filled || slot.second != second) slot = {true, second, calendar_.dayNumber(trashed)};
        return today_ - slot.day;
    }

private:
    struct Slot {
        bool filled = false;
        std::int64_t second = 0;
        std::int64_t day = 0;
    };
    const Calendar& calendar_;
    std::int64_t today_;
    std::array<Slot, 256> slots_{};
};

// Makes the rows of one Trash folder's `count` items at the end of `rows`: each item's row is built
// in its place as it comes (its name and path move in), and judged once the recorded origins are
// known, so that these can be read while the items are measured.
class RowMaker {
public:
    RowMaker(const HistoryOriginMap& historyOrigins, const RootOwnership& isRootOwned, const std::string& trashRoot,
             Date now, const std::string& homeFolder, const Calendar& calendar, std::vector<LeftoverRow>& rows,
             std::size_t count)
        : historyOrigins_(historyOrigins),
          isRootOwned_(isRootOwned),
          trashRoot_(trashRoot),
          homeFolder_(homeFolder),
          days_(now, calendar),
          rows_(rows),
          first_(rows.size()),
          categories_(count) {
        rows_.resize(first_ + count);
    }

    // The item at `place` among the folder's items; items in different places may be added at once.
    void add(std::size_t place, TrashItem&& item) {
        categories_[place] = Categorizer::categorize(item.name, item.isDirectory, item.isSymlink);
        LeftoverRow& row = rows_[first_ + place];
        row.isRootOwned = isRootOwned_(item);
        row.name = std::move(item.name);
        row.path = std::move(item.path);
        row.sizeBytes = item.sizeBytes;
        row.isDirectory = item.isDirectory;
        row.dateTrashed = item.dateTrashed;
    }

    // Gives every row its origin, kind and lane; `putBackParent` is asked in listing order.
    void judge(const RecordedParent& putBackParent) {
        for (std::size_t index = 0; index < categories_.size(); ++index) {
            LeftoverRow& row = rows_[first_ + index];
            auto parent = recordedParent(row, putBackParent, historyOrigins_);
            const auto folder = parent ? std::optional<std::string_view>(parent->str()) : std::nullopt;
            const auto daysInTrash = row.dateTrashed ? std::optional(days_.of(*row.dateTrashed)) : std::nullopt;
            const TriageResult triage = ConfidenceScorer::triage(categories_[index], folder, daysInTrash, homeFolder_);
            row.kindSymbol = triage.kindSymbol;
            row.kindLabel = triage.kindLabel;
            row.originalLocation = originalLocation(std::move(parent), trashRoot_);
            row.triageLane = triage.lane;
            row.triageReasons = triage.reasons;
        }
    }

private:
    const HistoryOriginMap& historyOrigins_;
    const RootOwnership& isRootOwned_;
    const std::string& trashRoot_;
    const std::string& homeFolder_;
    DaysInTrash days_;
    std::vector<LeftoverRow>& rows_;
    std::size_t first_;
    std::vector<TrashCategory> categories_;
};

// Row order from its parts: known sizes first, larger first; then `byName` (negative, zero or
// positive); then `pathBefore`, the paths compared bytewise.
template <typename NameOrder, typename PathOrder>
bool precedes(const std::optional<std::int64_t>& sizeA, const std::optional<std::int64_t>& sizeB, NameOrder byName,
              PathOrder pathBefore) {
    if (sizeA.has_value() != sizeB.has_value()) return sizeA.has_value();
    if (sizeA && *sizeA != *sizeB) return *sizeA > *sizeB;
    if (const auto names = byName(); names != 0) return names < 0;
    return pathBefore();
}

// Sorts into row order with each name's place in the collation found once, so that the sort itself
// compares numbers from a compact copy and reads the rows only for a tie of names.
void sortRows(std::vector<LeftoverRow>& rows) {
    std::vector<std::size_t> nameRanks;
    {
        text::LocalizedSortKeys keys;
        std::size_t nameBytes = 0;
        for (const auto& row : rows) nameBytes += row.name.size();
        keys.reserve(rows.size(), nameBytes);
        for (const auto& row : rows) keys.append(row.name);
        nameRanks = keys.ranks();
    }
    struct Entry {
        std::optional<std::int64_t> size;
        std::size_t nameRank;
        std::size_t position;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    expectFilledWhole(entries);
    for (std::size_t position = 0; position < rows.size(); ++position)
        entries.push_back({rows[position].sizeBytes, nameRanks[position], position});
    nameRanks = {};
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return precedes(
            a.size, b.size, [&] { return a.nameRank <=> b.nameRank; },
            [&] { return rows[a.position].path < rows[b.position].path; });
    });
    std::vector<std::size_t> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries) order.push_back(entry.position);
    entries = {};
    text::arrange(rows, std::move(order));
}

}  // namespace

// Measuring a Trash is mostly waiting on the file system for each item, which several threads do
// faster than one; beyond a few, the one listing them all is what is left.
unsigned LeftoversScanner::measuringThreads() { return std::min(usableProcessors(), 4u); }

LeftoversScanState LeftoversScanner::scan(const HistoryOriginMap& historyOrigins) {
    return scan(historyOrigins, TrashLocator::discoverRoots(), std::chrono::system_clock::now(), homeFolder(),
                Calendar::current());
}

LeftoversScanState LeftoversScanner::scan(const HistoryOriginMap& historyOrigins,
                                          const std::vector<TrashLocator::Root>& roots, Date now,
                                          const std::string& homeFolder, const Calendar& calendar, uid_t user) {
    const bool homeListed = !roots.empty() && roots.front().isHome;
    if (!homeListed && !TrashLocator::homeTrashAbsent(homeFolder)) return LeftoversScanState::accessDenied();
    LeftoversResult combined;
    const unsigned threads = measuringThreads();
    for (const auto& root : roots) {
        const TrashListing listing(root.path);
        if (listing.permissionDenied()) {
            if (root.isHome) return LeftoversScanState::accessDenied();
            continue;
        }
        // Read beside the measuring, which takes longer (here instead, on one processor or when no
        // thread can be had). Only the parents are needed, which keeps a Trash of many items within bounds.
        const auto readBeside = threads > 1 ? std::launch::async | std::launch::deferred : std::launch::deferred;
        auto parentsRead = std::async(readBeside, [&root, expected = listing.itemCount()] {
            PutBackCollector collector(PutBackCollector::Keeping::parentsOnly, expected);
            return collectPutBack(root.path, collector) ? collector.takeParents(root.volumeRoot) : PutBackParentMap{};
        });
        const RootOwnership isRootOwned = [user](const TrashItem& item) {
            return item.owner && isSystemOwned(*item.owner, user);
        };
        const HistoryOriginMap none;
        combined.rows.reserve(combined.rows.size() + listing.itemCount());
        expectFilledWhole(combined.rows);
        RowMaker rows(root.isHome ? historyOrigins : none, isRootOwned, root.path, now, homeFolder, calendar,
                      combined.rows, listing.itemCount());
        listing.examine({}, [&](std::size_t place, TrashItem&& item) { rows.add(place, std::move(item)); },
                        threads);
        auto parents = parentsRead.get();
        // The items come in listing order, the parents' order too, so one pass over the parents finds
        // them all (a name out of order would search afresh); each is asked for once and moves into its row.
        auto next = parents.begin();
        const RecordedParent parentOf = [&](const std::string& name) -> std::optional<SharedText> {
            if (next != parents.begin() && name < std::prev(next)->first)
                next = std::lower_bound(parents.begin(), parents.end(), name,
                                        [](const auto& parent, const std::string& key) { return parent.first < key; });
            while (next != parents.end() && next->first < name) ++next;
            if (next == parents.end() || next->first != name) return std::nullopt;
            return std::move((next++)->second);
        };
        rows.judge(parentOf);
    }
    sortRows(combined.rows);
    return LeftoversScanState::scanned(std::move(combined));
}

PutBackMap LeftoversScanner::loadPutBack(const std::string& trashRoot, const std::string& volumeRoot) {
    PutBackCollector collector;
    if (!collectPutBack(trashRoot, collector)) return {};
    return collector.take(volumeRoot);
}

LeftoversResult LeftoversScanner::assemble(const std::vector<TrashItem>& items, const PutBackMap& putBack,
                                           const HistoryOriginMap& historyOrigins,
                                           const std::map<std::string, uid_t>& owners, const std::string& trashRoot,
                                           Date now, const std::string& homeFolder, const Calendar& calendar,
                                           uid_t user) {
    LeftoversResult result;
    const RootOwnership isRootOwned = [&](const TrashItem& item) {
        const auto owner = owners.find(item.path);
        return owner != owners.end() && isSystemOwned(owner->second, user);
    };
    const RecordedParent parentOf = [&](const std::string& name) -> std::optional<SharedText> {
        const auto found = putBack.find(name);
        if (found == putBack.end()) return std::nullopt;
        return found->second.originalParent;
    };
    RowMaker rows(historyOrigins, isRootOwned, trashRoot, now, homeFolder, calendar, result.rows, items.size());
    for (std::size_t place = 0; place < items.size(); ++place) rows.add(place, TrashItem(items[place]));
    rows.judge(parentOf);
    sortRows(result.rows);
    return result;
}

bool LeftoversScanner::rowOrder(const LeftoverRow& a, const LeftoverRow& b) {
    return precedes(
        a.sizeBytes, b.sizeBytes,
        [&] {
            const auto byName = text::localizedCaseInsensitiveCompare(a.name, b.name);
            return byName < 0 ? -1 : byName > 0 ? 1 : 0;
        },
        [&] { return a.path < b.path; });
}

}  // namespace corvanta
