#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/trash-changes/ItemOutcome.h"

namespace corvanta {

// The only code that deletes files for good. It acts only inside the user's Trash folders, through
// directory descriptors, and never follows a symbolic link: a link is removed itself.
struct FSMutator {
    struct DeleteOptions {
        bool force = false;   // lift the user's locks and delete anyway (system flags still block)
        bool dryRun = false;  // judge only, remove nothing
    };

    // Deletes the item at `itemPath`, which must lie in (or directly in) one of `trashRoots` (real
    // paths) once its folder's real path is known, and on the same device as that folder. Folders are
    // removed entry by entry, at most 512 levels below the item; the first problem ends the walk and
    // leaves the rest in place. `sizeBytes` is reported back as the freed size when it is at least 1.
    // Every problem becomes the outcome; nothing throws.
    static ItemOutcome deleteItem(const std::string& itemPath, std::optional<std::int64_t> sizeBytes,
                                  const std::vector<std::string>& trashRoots, DeleteOptions options);

    // Deepest folder nesting below an item that a delete still removes.
    static constexpr int maximumDepth = 512;
};

}  // namespace corvanta
