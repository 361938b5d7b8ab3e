#pragma once

#include <sys/types.h>

#include <string>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// The n-th name tried for `name` in a folder: n = 1 is the name itself, then "Stem 2.ext",
// "Stem 3.ext", … ("README 2" without an extension; ".profile 2" for a leading-dot name).
std::string numberedName(const std::string& name, unsigned long n);

// Moves an item (never following a final link) into the Trash of its volume: the home
// folder's ".Trash" on the home volume, else "<mount point>/.Trashes/<uid>". The name is
// reserved by an exclusive rename, so nothing in the Trash is ever replaced. Returns the
// item's new path.
Result<std::string, Errno> moveItemToTrash(const std::string& path, const std::string& homeFolder, uid_t uid);

// Moves an item to a new path that must not exist; across volumes it copies the tree
// (links stay links) and removes the source only after the copy is complete.
Result<Done, Errno> moveItem(const std::string& source, const std::string& destination);

}  // namespace corvanta
