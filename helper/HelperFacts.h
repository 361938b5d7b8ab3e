#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "shared/CVReceiptGuard.h"
#include "shared/CVRemovalGuard.h"
#include "shared/CVTrashGuard.h"

namespace corvanta {

// What the guards judge, read from the disk by path. These only look; the executor checks again
// on descriptors before it acts. Nothing when the item cannot be examined.

// lstat of the path, realpath of it, stat of the resolved path.
std::optional<CVRemovalFacts> gatherRemovalFacts(const std::string& path);

// The same for one lexical receipt path.
std::optional<CVReceiptFacts> gatherReceiptFacts(const std::string& lexicalPath);

// About `name` directly inside the Trash of the caller's recorded home folder.
std::optional<CVTrashFacts> gatherTrashFacts(const std::string& name, uid_t callerUID);

}  // namespace corvanta
