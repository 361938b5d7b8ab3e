#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// The file work the helper does as root for a caller who is not root. Nothing here trusts the
// facts the request was judged on: every step works on open descriptors, never follows a
// symbolic link below the home folder, never leaves the Trash's own mount (a bind mount of the same
// file system included), renames exclusively, and checks device and inode again before it changes
// an owner or unlinks a name. Every descriptor opened is closed on every path.
namespace PrivilegedTrashExecutor {

// A complete sentence for the user; it becomes the item's error message.
struct MoveError {
    std::string message;
    friend bool operator==(const MoveError&, const MoveError&) = default;
};

inline constexpr std::array<std::string_view, 2> allowedParents{"/Applications", "/Applications/Utilities"};
inline constexpr std::array<std::string_view, 2> allowedReceiptDirs{"/private/var/db/receipts", "/var/db/receipts"};

// The caller's Trash, open, its path (the recorded home folder + "/.Trash") and the mount it lies on,
// which everything the helper acts on in it must lie on too.
struct CallerTrash {
    UniqueFd fd;
    std::string path;
    std::uint64_t mountId = 0;
};

inline constexpr std::string_view notInTrashSentence = "The item is no longer in your Trash.";

// What opening the caller's Trash does when there is none: make it (before a move into it), or
// leave it missing and fail with `notInTrashSentence` (when only looking).
enum class MissingTrash { create, leave };

// Opens the caller's ".Trash": the home folder the user database records and the Trash in it must
// both belong to the caller. The home may be reached through links, but is taken only when a walk
// from "/" that follows none reaches the same folder (device, inode and mount) in the helper's own
// mount namespace, so no link leads into another process's root or namespace; ".Trash" is opened
// from it without following a link. A missing Trash is made 0700 and owned by the caller, or left
// missing, as `missing` says.
Result<CallerTrash, MoveError> openCallerTrash(uid_t uid, gid_t gid, MissingTrash missing = MissingTrash::create);

// Moves a root-owned bundle directly inside an allowed applications folder into the caller's
// Trash ("Name 2.app", … when taken) and gives it to the caller; returns its new path.
Result<std::string, MoveError> moveToTrash(const std::string& resolvedPath, uid_t callerUID, gid_t callerGID);

// The same for one root-owned, single-link receipt file of the installer-receipts folder.
Result<std::string, MoveError> moveReceiptToTrash(const std::string& resolvedPath, uid_t callerUID, gid_t callerGID);

// Whether an open folder is one of the allowed folders, by device and inode.
Result<Done, MoveError> assertIsAllowedParent(int folderFd);
Result<Done, MoveError> assertIsReceiptsParent(int folderFd);

// What a hand-over left out on purpose that the caller must hear of.
enum class HandOver { whole, otherMountLeftOut };

// Gives the open node to uid:gid and, below it down to depth 64 on the mount `rootMount`, every
// root-owned folder and every root-owned regular file with a single link. Links, other kinds,
// entries on another mount (mount points) and whatever another user owns (with everything inside
// it) keep their owner. Says whether it left out an entry on another mount; what cannot be
// re-owned otherwise simply keeps its owner.
HandOver chownTree(int rootFd, uid_t uid, gid_t gid, std::uint64_t rootMount, int depth);

// Gives a root-owned item directly inside the caller's Trash (and everything in it) to the
// caller; returns the item's path built from the recorded home folder. A volume mounted inside the
// item keeps its owner and the reclaim is refused for it, after the rest was given.
Result<std::string, MoveError> reclaimTrashItemToCaller(const std::string& name, uid_t callerUID, gid_t callerGID);

// Deletes a root-owned item directly inside the caller's Trash for good. System-locked entries
// stop it; user-locked ones are unlocked first only with `force`. A failure part-way through a
// folder leaves what was already removed removed.
Result<Done, MoveError> deleteTrashItem(const std::string& name, uid_t callerUID, gid_t callerGID, bool force);

}  // namespace PrivilegedTrashExecutor
}  // namespace corvanta
