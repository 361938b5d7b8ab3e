/*
 * Turns the contents of the Trash folders into one sorted list of leftover rows. For each root,
 * the scan lists the items, reads the put-back records from the folder's .DS_Store, looks up the
 * owners, and passes all of it to assemble, which triages each item and builds its row. A denied
 * home Trash ends the whole scan as access denied, while another denied root is skipped. Rows are
 * sorted within a root and again once the roots are merged.
 */
#include "kit/removal/LeftoversScanner.h"

#include <sys/stat.h>

#include <algorithm>

#include "kit/removal/ConfidenceScorer.h"
#include "kit/removal/DSStore.h"
#include "kit/removal/TrashCategorizer.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/text/LocalizedComparison.h"

namespace corvanta {
namespace {

// Uses lstat, so a symbolic link reports its own owner and not its target's. An item that can't be
// read gets no entry, and assemble then shows it as not root-owned.
std::map<std::string, uid_t> ownersOf(const std::vector<TrashItem>& items) {
    std::map<std::string, uid_t> owners;
    for (const auto& item : items) {
        struct stat info {};
        if (::lstat(item.path.c_str(), &info) == 0) owners[item.path] = info.st_uid;
    }
    return owners;
}

// A .DS_Store record for the name wins. The history is asked only when there is none, and it
// answers only if the item's trashed date is known and close to the recorded removal.
std::optional<PutBackInfo> putBackFor(const TrashItem& item, const PutBackMap& putBack,
                                      const HistoryOriginMap& historyOrigins) {
    if (const auto found = putBack.find(item.name); found != putBack.end()) return found->second;
    return PutBackStore::applicableFallback(item.name, item.dateTrashed, historyOrigins);
}

// A recorded origin inside this very Trash folder says nothing useful about where the item belongs.
std::optional<std::string> originalLocation(const std::optional<PutBackInfo>& info, const std::string& trashRoot) {
    if (!info || info->originalParent.empty()) return std::nullopt;
    const std::string& parent = info->originalParent;
    // The added slash limits the match to real descendants: with a root of "/Users/a/.Trash", the
    // parent "/Users/a/.Trash/x" is dropped but "/Users/a/.Trash2" is kept.
    if (parent == trashRoot || parent.starts_with(trashRoot + "/")) return std::nullopt;
    return parent;
}

}  // namespace

LeftoversScanState LeftoversScanner::scan(const HistoryOriginMap& historyOrigins) {
    return scan(historyOrigins, TrashLocator::discoverRoots(), std::chrono::system_clock::now(), homeFolder(),
                Calendar::current());
}

LeftoversScanState LeftoversScanner::scan(const HistoryOriginMap& historyOrigins,
                                          const std::vector<TrashLocator::Root>& roots, Date now,
                                          const std::string& homeFolder, const Calendar& calendar) {
    // The home Trash must come first in the list. An empty list, or one that starts with another
    // root, counts as denied access and not as an empty Trash.
    if (roots.empty() || !roots.front().isHome) return LeftoversScanState::accessDenied();
    LeftoversResult combined;
    for (const auto& root : roots) {
        const TrashScanResult listed = TrashScanner::scan(root.path);
        if (listed.permissionDenied) {
            if (root.isHome) return LeftoversScanState::accessDenied();
            continue;
        }
        // History origins are keyed by item name alone, so they are offered only to the home
        // Trash. Otherwise an item of the same name on another volume could take an origin that
        // isn't its own.
        const LeftoversResult rows =
            assemble(listed.items, loadPutBack(root.path, root.volumeRoot), root.isHome ? historyOrigins : HistoryOriginMap{},
                     ownersOf(listed.items), root.path, now, homeFolder, calendar);
        combined.rows.insert(combined.rows.end(), rows.rows.begin(), rows.rows.end());
    }
    std::ranges::sort(combined.rows, rowOrder);
    return LeftoversScanState::scanned(std::move(combined));
}

// Put-back data is optional: a file that is missing, unreadable or unparsable yields an empty map,
// and the items are still listed.
PutBackMap LeftoversScanner::loadPutBack(const std::string& trashRoot, const std::string& volumeRoot) {
    const std::string path = trashRoot + "/.DS_Store";
    // Opening a FIFO planted in its place would block the scan for good.
    struct stat info {};
    // Because lstat doesn't follow links, a .DS_Store that is a symbolic link is refused along
    // with FIFOs and folders.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const auto bytes = readFile(path, dsStoreSizeLimit);
    if (!bytes) return {};
    const auto records = DSStore::parse(bytes.value());
    if (!records) return {};
    return PutBackStore::resolve(records.value(), volumeRoot);
}

LeftoversResult LeftoversScanner::assemble(const std::vector<TrashItem>& items, const PutBackMap& putBack,
                                           const HistoryOriginMap& historyOrigins,
                                           const std::map<std::string, uid_t>& owners, const std::string& trashRoot,
                                           Date now, const std::string& homeFolder, const Calendar& calendar) {
    LeftoversResult result;
    result.rows.reserve(items.size());
    for (const auto& item : items) {
        const TrashCategory category = Categorizer::categorize(item.name, item.isDirectory, item.isSymlink);
        const auto info = putBackFor(item, putBack, historyOrigins);
        // Triage gets the recorded parent as it is, even one inside the Trash; only the row's
        // originalLocation filters that out.
        const auto parent = info ? std::optional<std::string>(info->originalParent) : std::nullopt;
        TriageResult triage = ConfidenceScorer::triage(category, parent, item.dateTrashed, now, homeFolder, calendar);
        const auto owner = owners.find(item.path);
        result.rows.push_back({
            .id = item.path,
            .name = item.name,
            .path = item.path,
            .kindSymbol = std::move(triage.kindSymbol),
            .kindLabel = std::move(triage.kindLabel),
            .sizeBytes = item.sizeBytes,
            .isDirectory = item.isDirectory,
            .dateTrashed = item.dateTrashed,
            .originalLocation = originalLocation(info, trashRoot),
            .isRootOwned = owner != owners.end() && owner->second == 0,
            .triageLane = triage.lane,
            .triageReasons = std::move(triage.reasons),
        });
    }
    std::ranges::sort(result.rows, rowOrder);
    return result;
}

// Known sizes come before unknown ones, larger before smaller, so 20, none and 900 sort as 900,
// 20, none. Equal or unknown sizes fall back to the name, then to the path, which keeps the order
// stable for items of the same name in different roots.
bool LeftoversScanner::rowOrder(const LeftoverRow& a, const LeftoverRow& b) {
    if (a.sizeBytes.has_value() != b.sizeBytes.has_value()) return a.sizeBytes.has_value();
    if (a.sizeBytes && *a.sizeBytes != *b.sizeBytes) return *a.sizeBytes > *b.sizeBytes;
    if (const auto byName = text::localizedCaseInsensitiveCompare(a.name, b.name); byName != 0) return byName < 0;
    return a.path < b.path;
}

}  // namespace corvanta
