/*
 * Puts a list of Trash rows back and gives one named outcome per row, in row order. Names of rows
 * meant for the helper are collected first and handed to the reclaim callback in a single call,
 * because the main loop may only restore a root-owned row that the callback reported as reclaimed.
 * Each remaining row needs its Trash folder and a put-back record before RestoreExecutor moves it.
 */
#include "kit/trash-changes/AppTrashMutator.h"

#include "kit/trash/LeftoversScanner.h"
#include "kit/trash-changes/RestoreExecutor.h"

namespace corvanta {
namespace {

// Each Trash folder's put-back records, read at most once per put back.
class PutBackMaps {
public:
    // The reference stays valid while other roots are added, since std::map does not move its
    // elements. A root without records is cached too, so it is not read again.
    const PutBackMap& of(const TrashLocator::Root& root) {
        auto found = maps_.find(root.path);
        if (found == maps_.end())
            found = maps_.emplace(root.path, LeftoversScanner::loadPutBack(root.path, root.volumeRoot)).first;
        return found->second;
    }

private:
    std::map<std::string, PutBackMap> maps_;
};

// A record in the row's own Trash folder wins. The history origins are consulted only for the home
// Trash; on another drive a missing record means no answer.
std::optional<PutBackInfo> putBackInfo(const LeftoverRow& row, const TrashLocator::Root& root, PutBackMaps& maps,
                                       const HistoryOriginMap& historyOrigins) {
    const PutBackMap& map = maps.of(root);
    if (const auto found = map.find(row.name.str()); found != map.end()) return found->second;
    if (!root.isHome) return std::nullopt;
    return PutBackStore::applicableFallback(row.name, row.dateTrashed, historyOrigins);
}

}  // namespace

std::vector<NamedRestoreOutcome> AppTrashMutator::putBack(const std::vector<LeftoverRow>& rows,
                                                          const HistoryOriginMap& historyOrigins,
                                                          const Reclaim& reclaim,
                                                          const std::vector<TrashLocator::Root>& roots,
                                                          const std::optional<std::string>& helperTrash) {
    std::vector<NamedRestoreOutcome> outcomes;
    if (roots.empty()) {
        for (const auto& row : rows) outcomes.emplace_back(row.name, RestoreOutcome::failed("Trash unavailable"));
        return outcomes;
    }
    std::vector<std::string> helperNames;
    for (const auto& row : rows) {
        if (isForHelper(row, roots, helperTrash)) helperNames.push_back(row.name.str());
    }
    std::set<std::string> reclaimed;
    // Without a callback the set stays empty, so root-owned rows end as failures below.
    if (!helperNames.empty() && reclaim) reclaimed = reclaim(helperNames);

    PutBackMaps maps;
    for (const auto& row : rows) {
        const auto root = TrashLocator::root(row.path.str(), roots);
        if (!root) {
            outcomes.emplace_back(row.name, RestoreOutcome::rejected(RestoreRejection::sourceNotInTrash));
        } else if (row.isRootOwned && !(isForHelper(row, roots, helperTrash) && reclaimed.contains(row.name.str()))) {
            // A home row the helper cannot act in (not set up, or another home) is still on this drive.
            outcomes.emplace_back(row.name, RestoreOutcome::failed(root->isHome ? "system-owned"
                                                                                : "it is system-owned and on another drive"));
        } else if (const auto info = putBackInfo(row, *root, maps, historyOrigins)) {
            outcomes.emplace_back(row.name, RestoreExecutor::restore(row.path.str(), *info, roots, false));
        } else {
            // No known origin is reported the same way as an original folder that has gone.
            outcomes.emplace_back(row.name, RestoreOutcome::rejected(RestoreRejection::destParentMissing));
        }
    }
    return outcomes;
}

}  // namespace corvanta
