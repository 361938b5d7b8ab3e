#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace corvanta {

// The one step of the administrator command that moves a bundle: a rename into the folder the
// command entered, which must be the user's own Trash folder, then the hand-over of the moved bundle
// to the user. It never copies (a rename across mounts fails), never replaces anything at the name
// and never leaves the Trash's own mount.
struct TrashRenameRequest {
    uid_t ownerUID = 0;
    gid_t ownerGID = 0;
    std::string trashFolder;  // the absolute path the entered folder must be, with no link on the way
    std::string source;       // absolute
    std::string name;         // the free name chosen in the Trash

    // From the program's arguments: <owner uid> <owner gid> <Trash folder> <source> <name>.
    static Result<TrashRenameRequest, std::string> parse(const std::vector<std::string>& arguments);
};

// Works in the current folder: checks it is `trashFolder` (the same folder on the same mount as a walk
// from "/" that follows no link reaches, so never one entered through another process's root or
// namespace) and owned by `ownerUID`; checks the source folder lies on that same mount, reached from "/"
// without links too; renames it to `name` in the Trash with RENAME_NOREPLACE; then gives what root
// owns of it on that mount to the owner, as the helper does. The failure is the sentence the command
// prints.
Result<Done, std::string> moveIntoEnteredTrash(const TrashRenameRequest& request);

}  // namespace corvanta
