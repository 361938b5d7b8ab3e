#pragma once

#include <string>
#include <vector>

#include "kit/trash/PutBackStore.h"
#include "kit/trash-changes/RestoreOutcome.h"
#include "kit/trash/TrashLocator.h"

namespace corvanta {

// Puts one item back from a Trash folder. Nothing is ever overwritten: both renames are exclusive.
struct RestoreExecutor {
    // Folder nesting below the item that a copy across volumes still copies.
    static constexpr int maximumCopyDepth = 512;
    // A copy across volumes waits under this prefix and a fresh UUID until it is verified.
    static constexpr const char* stagingPrefix = ".cvrestore.";

    // Moves the item at `sourcePath`, which must lie in one of `trashRoots`, back into `info`'s
    // original folder under its original name, or under a free " (restored)" name when that is taken.
    // The original folder must be a plain, writable folder outside the system locations and outside
    // every Trash, also after its links are resolved; for a Trash on another volume it must stay on
    // that volume. On one volume the item moves with one rename; otherwise (or with `forceCopy`) it is
    // copied to a hidden name beside its destination, checked, renamed into place, and only then deleted
    // from the Trash. Every problem becomes the outcome.
    static RestoreOutcome restore(const std::string& sourcePath, const PutBackInfo& info,
                                  const std::vector<TrashLocator::Root>& trashRoots, bool forceCopy);
};

}  // namespace corvanta
