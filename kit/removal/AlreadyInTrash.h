#pragma once

#include <string>
#include <vector>

#include "kit/records/FileFinding.h"
#include "kit/records/TrashOperation.h"

namespace corvanta {

// An item that already lies in one of the user's Trash folders is never moved again: a move would
// only rename it inside the Trash, and the record that put it there would name a file that is gone.
// It stays where it is, under its name, and its operation says so.
struct AlreadyInTrash {
    static constexpr const char* sentence = "It is already in the Trash, so it was left where it is.";

    struct Partition {
        std::vector<FileFinding> elsewhere;       // to be moved, in their order
        std::vector<TrashOperation> leftInTrash;  // one per finding left where it is, in their order
    };

    // Whether the item lies inside one of `trashFolders` (real paths, as the Trash locator names them):
    // its folder is taken with every link resolved, the item itself is not followed.
    static bool liesIn(const FileURL& url, const std::vector<std::string>& trashFolders);
    // The failed operation of an item left in the Trash; its reason is `other`, as no right or access
    // would move it.
    static TrashOperation leftInTrash(const FileURL& url);
    static Partition partition(std::vector<FileFinding> findings, const std::vector<std::string>& trashFolders);
};

}  // namespace corvanta
