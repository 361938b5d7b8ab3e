#pragma once

#include <string>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// Opens the folder at an absolute path for reading, walking it one component at a time and refusing a
// symbolic link anywhere on the way (ENOTDIR), so the descriptor is the folder the path names now,
// even if a component was swapped for a link after the path was checked. "." and ".." are refused (EINVAL).
Result<UniqueFd, Errno> openDirectoryWithoutLinks(const std::string& absolutePath);

}  // namespace corvanta
