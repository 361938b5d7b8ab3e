#include "kit/trash/LeftoversScanner.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <functional>
#include <future>
#include <limits>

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

// The folder a .DS_Store record gives for the item at `place` among its folder's rows, named `name`;
// none when none does.
using RecordedParent = std::function<std::optional<SharedText>(std::size_t place, std::string_view name)>;

// The recorded parent folder of the row's item: from the .DS_Store, else from the history.
std::optional<SharedText> recordedParent(std::size_t place, const LeftoverRow& row,
                                         const RecordedParent& putBackParent, const HistoryOriginMap& historyOrigins) {
    if (auto parent = putBackParent(place, row.name)) return parent;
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
                                      [&](DSRecord&& record) { collector.add(record); },
                                      [&](std::string_view structId) { return collector.wants(structId); });
    return walked.ok();
}

// The places of many names among a .DS_Store's parents. The items come in no particular order, so
// each name is hashed into a table of the parents' places; the table and the parents' names are
// fetched a few names ahead, so that the look-ups wait on memory together rather than one by one.
class ParentIndex {
public:
    static constexpr std::uint32_t unmatched = std::numeric_limits<std::uint32_t>::max();

    explicit ParentIndex(const PutBackParents& parents) : parents_(parents) {
        std::size_t slots = 16;
        while (slots < 2 * parents.size()) slots *= 2;
        slots_.assign(slots, unmatched);
        for (std::size_t index = 0; index < parents.size(); ++index) {
            std::size_t slot = home(parents.name(index));
            // The names are distinct, so a new one goes in the first empty slot from its home.
            while (slots_[slot] != unmatched) slot = next(slot);
            slots_[slot] = static_cast<std::uint32_t>(index);
        }
    }

    // The place among the parents of each of `count` names (`nameAt(0)` on), unmatched for one without.
    template <typename NameAt>
    std::vector<std::uint32_t> placesOf(std::size_t count, NameAt nameAt) const {
        std::vector<std::uint32_t> places(count, unmatched);
        constexpr std::size_t ahead = 8;
        std::array<std::size_t, 2 * ahead> homes{};
        for (std::size_t step = 0; step < count + 2 * ahead; ++step) {
            if (step >= 2 * ahead) {
                const std::size_t place = step - 2 * ahead;
                places[place] = find(homes[place % homes.size()], nameAt(place));
            }
            if (step >= ahead && step - ahead < count) {
                const std::uint32_t first = slots_[homes[(step - ahead) % homes.size()]];
                if (first != unmatched) __builtin_prefetch(parents_.name(first).data());
            }
            if (step < count) {
                homes[step % homes.size()] = home(nameAt(step));
                __builtin_prefetch(&slots_[homes[step % homes.size()]]);
            }
        }
        return places;
    }

private:
    std::size_t home(std::string_view name) const { return std::hash<std::string_view>{}(name) & (slots_.size() - 1); }
    std::size_t next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
    std::uint32_t find(std::size_t slot, std::string_view name) const {
        for (;; slot = next(slot))
            if (slots_[slot] == unmatched || parents_.name(slots_[slot]) == name) return slots_[slot];
    }

    const PutBackParents& parents_;
    std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>> slots_;
};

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

// Makes the rows of one Trash folder's items at the end of `rows`: each item's row is built as it
// comes (its name and path move in), and judged once the recorded origins are known, so that these
// can be read while the items are measured.
class RowMaker {
public:
    RowMaker(const HistoryOriginMap& historyOrigins, const RootOwnership& isRootOwned, const std::string& trashRoot,
             Date now, const std::string& homeFolder, const Calendar& calendar, std::vector<LeftoverRow>& rows,
             std::size_t expectedCount)
        : historyOrigins_(historyOrigins),
          isRootOwned_(isRootOwned),
          trashRoot_(trashRoot),
          homeFolder_(homeFolder),
          days_(now, calendar),
          rows_(rows),
          first_(rows.size()) {
        reserveRows(first_ + expectedCount);
        categories_.reserve(expectedCount);
    }

    // Adds the item's row; items come in any order, one at a time.
    void add(TrashItem&& item) {
        if (rows_.size() == rows_.capacity()) reserveRows(2 * rows_.size());
        categories_.push_back(Categorizer::categorize(item.name, item.isDirectory, item.isSymlink));
        LeftoverRow& row = rows_.emplace_back();
        row.isRootOwned = isRootOwned_(item);
        row.name = std::move(item.name);
        row.path = std::move(item.path);
        row.sizeBytes = item.sizeBytes;
        row.isDirectory = item.isDirectory;
        row.dateTrashed = item.dateTrashed;
    }

    // Drops the rows added so far, of a folder that could not be listed whole.
    void discard() {
        rows_.resize(first_);
        categories_.clear();
    }

    std::size_t count() const { return categories_.size(); }
    std::string_view name(std::size_t place) const { return rows_[first_ + place].name; }

    // Gives every row its origin, kind and lane.
    void judge(const RecordedParent& putBackParent) {
        for (std::size_t index = 0; index < categories_.size(); ++index) {
            LeftoverRow& row = rows_[first_ + index];
            auto parent = recordedParent(index, row, putBackParent, historyOrigins_);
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
    // Room that a large Trash fills at a fault per large page.
    void reserveRows(std::size_t count) {
        if (count <= rows_.capacity()) return;
        rows_.reserve(count);
        expectFilledWhole(rows_);
    }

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
    std::vector<Entry, LargePageAllocator<Entry>> entries;
    entries.reserve(rows.size());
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
        TrashListing listing(root.path);
        if (listing.permissionDenied()) {
            if (root.isHome) return LeftoversScanState::accessDenied();
            continue;
        }
        // Read beside the listing and measuring, which take longer, on one processor too: both wait for
        // the disk when it is not cached, and each can wait while the other goes on. Here instead when
        // no thread can be had. Only the parents are needed, which keeps a Trash of many items within bounds.
        auto parentsRead = std::async(std::launch::async | std::launch::deferred, [&root, expected = listing.expectedItems()] {
            PutBackCollector collector(PutBackCollector::Keeping::parentsOnly, expected);
            return collectPutBack(root.path, collector) ? collector.takeParents(root.volumeRoot) : PutBackParents{};
        });
        const RootOwnership isRootOwned = [user](const TrashItem& item) {
            return item.owner && isSystemOwned(*item.owner, user);
        };
        const HistoryOriginMap none;
        RowMaker rows(root.isHome ? historyOrigins : none, isRootOwned, root.path, now, homeFolder, calendar,
                      combined.rows, listing.expectedItems());
        const bool listed = listing.examine(
            {}, [&](std::span<TrashItem> items) {
                for (TrashItem& item : items) rows.add(std::move(item));
            },
            threads);
        if (!listed) {
            if (listing.permissionDenied() && root.isHome) return LeftoversScanState::accessDenied();
            rows.discard();
            continue;
        }
        const PutBackParents parents = parentsRead.get();
        const auto places = ParentIndex(parents).placesOf(rows.count(), [&](std::size_t place) { return rows.name(place); });
        rows.judge([&](std::size_t place, std::string_view) -> std::optional<SharedText> {
            if (places[place] == ParentIndex::unmatched) return std::nullopt;
            return parents.parent(places[place]);
        });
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
        const auto owner = owners.find(item.path.str());
        return owner != owners.end() && isSystemOwned(owner->second, user);
    };
    const RecordedParent parentOf = [&](std::size_t, std::string_view name) -> std::optional<SharedText> {
        const auto found = putBack.find(std::string(name));
        if (found == putBack.end()) return std::nullopt;
        return found->second.originalParent;
    };
    RowMaker rows(historyOrigins, isRootOwned, trashRoot, now, homeFolder, calendar, result.rows, items.size());
    for (const TrashItem& item : items) rows.add(TrashItem(item));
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
