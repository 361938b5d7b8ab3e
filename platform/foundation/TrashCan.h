#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// The n-th name tried for `name` in a folder: n = 1 is the name itself, then "Stem 2.ext",
// "Stem 3.ext", … ("README 2" without an extension; ".profile 2" for a leading-dot name).
std::string numberedName(const std::string& name, unsigned long n);

// Why an item could not be moved to the Trash: a system error, or a volume whose ".Trashes"
// belongs to another user.
struct TrashFailure {
    int code = 0;  // the system error; 0 when the volume's Trash was refused
    bool volumeTrashOfAnotherUser = false;
    friend bool operator==(const TrashFailure&, const TrashFailure&) = default;
};

// Moves an item (never following a final link) into the Trash of its volume: the home
// folder's ".Trash" (never a link) on the home volume, else "<mount point>/.Trashes/<uid>" of
// the external volume holding it, unless that ".Trashes" is one `isTrustedVolumeTrashes` refuses.
// The name is reserved by an exclusive rename, so nothing in the Trash is ever replaced. An item on
// any other file system has no Trash (EXDEV) and stays where it is; a path that is not absolute is
// refused (EINVAL). Returns the item's new path.
Result<std::string, TrashFailure> moveItemToTrash(const std::string& path, const std::string& homeFolder, uid_t uid);
// The same with the external volumes' mount points given.
Result<std::string, TrashFailure> moveItemToTrash(const std::string& path, const std::string& homeFolder, uid_t uid,
                                                  const std::vector<std::string>& volumeMountPoints);

// Moves an item to a new path that must not exist, with one rename into the destination's folder,
// which must not be a symbolic link. Across file systems it fails (EXDEV) and the item stays where
// it is: a copy followed by a removal could stop half-way and lose it. Both paths must be absolute.
Result<Done, Errno> moveItem(const std::string& source, const std::string& destination);

}  // namespace corvanta
