#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "helper/PrivilegedTrashExecutor.h"
#include "shared/CVReceiptGuard.h"
#include "shared/CVRemovalGuard.h"
#include "shared/CVTrashGuard.h"

namespace corvanta {

// What the guards judge, read only through descriptors of a folder the helper may act in (an
// allowed applications folder, the receipts folder, the caller's own Trash), never by following a
// link or resolving a path the caller sent: what lies elsewhere is never looked at, so no answer
// tells whether it exists. The executor checks everything again on descriptors before it acts.

// About an application path. A path whose folder, by its text, is not an allowed applications
// folder gets facts of its text alone, which the guard refuses by that folder. Nothing when the
// bundle is not in the folder.
std::optional<CVRemovalFacts> gatherRemovalFacts(const std::string& path);

// About one lexical receipt path; nothing when the receipt is not in the receipts folder.
std::optional<CVReceiptFacts> gatherReceiptFacts(const std::string& lexicalPath);

// About `name` directly inside the caller's Trash, as the executor opens it; writes nothing (a missing
// Trash stays missing). "The item is no longer in your Trash." when the caller has no user record or
// no usable home folder, when there is no Trash, or when the name is not in it; the executor's
// sentence when the Trash cannot be opened otherwise.
Result<CVTrashFacts, PrivilegedTrashExecutor::MoveError> gatherTrashFacts(const std::string& name, uid_t callerUID,
                                                                          gid_t callerGID);

}  // namespace corvanta
