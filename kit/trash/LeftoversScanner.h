#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "kit/common/Calendar.h"
#include "kit/trash/LeftoverRow.h"
#include "kit/trash/PutBackStore.h"
#include "kit/trash/TrashLocator.h"
#include "kit/trash/TrashScanner.h"

namespace corvanta {

// Builds the Trash manager's list from every Trash folder of the user. Reads only; keeps no state.
struct LeftoversScanner {
    // Scans the discovered roots for now, with the process's home folder and the current calendar.
    static LeftoversScanState scan(const HistoryOriginMap& historyOrigins);
    // accessDenied when there is no home Trash first in `roots` or it cannot be listed for lack of permission;
    // otherwise the rows of every listable root, in row order. History origins apply to the home Trash only.
    // A row is root-owned (System-owned) when root owns it and `user`, whom the rows are for, is not root.
    // The caller waits while the items are listed and measured on measuringThreads() threads, its
    // own among them, and each folder's put-back records are read on another meanwhile.
    static LeftoversScanState scan(const HistoryOriginMap& historyOrigins, const std::vector<TrashLocator::Root>& roots,
                                   Date now, const std::string& homeFolder, const Calendar& calendar,
                                   uid_t user = ::geteuid());
    // The processors the calling thread may run on, at most four.
    static unsigned measuringThreads();
    // The put-back records of a Trash folder's ".DS_Store", read a window at a time whatever its size;
    // empty when it is missing, not a regular file or malformed.
    static PutBackMap loadPutBack(const std::string& trashRoot, const std::string& volumeRoot);
    // The rows of one Trash folder, in row order.
    static LeftoversResult assemble(const std::vector<TrashItem>& items, const PutBackMap& putBack,
                                    const HistoryOriginMap& historyOrigins, const std::map<std::string, uid_t>& owners,
                                    const std::string& trashRoot, Date now, const std::string& homeFolder,
                                    const Calendar& calendar, uid_t user = ::geteuid());
    // Known sizes first, larger first; then names in the user's collation ignoring case; then paths bytewise.
    static bool rowOrder(const LeftoverRow& a, const LeftoverRow& b);
};

}  // namespace corvanta
