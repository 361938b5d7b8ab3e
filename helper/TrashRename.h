#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace corvanta {

// The one step of the administrator command that moves a bundle: a rename into the folder the
// command entered, which must be the user's own Trash folder. It never copies (a rename across
// mounts fails) and never replaces anything at the name.
struct TrashRenameRequest {
    uid_t ownerUID = 0;
    std::string trashFolder;  // the absolute path the entered folder must be, with no link on the way
    std::string source;       // absolute
    std::string name;         // the free name chosen in the Trash

    // From the program's arguments: <owner uid> <Trash folder> <source> <name>.
    static Result<TrashRenameRequest, std::string> parse(const std::vector<std::string>& arguments);
};

// Works in the current folder: checks it is `trashFolder` (reached from "/" without following any
// link, the same folder) and owned by `ownerUID`, then renames `source` to `name` in it with
// RENAME_NOREPLACE. The failure is the sentence the command prints.
Result<Done, std::string> renameIntoEnteredTrash(const TrashRenameRequest& request);

}  // namespace corvanta
