#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/trash-changes/ItemOutcome.h"
#include "platform/foundation/FileFlags.h"

namespace corvanta {

// The steps of the delete primitive, shared with put back's clean-up of its own partial copies.
// Every outcome is about `itemPath`, the item the caller was asked to delete.

// A failed removal step: EPERM and EACCES block for permission, EBUSY blocks as busy, anything else
// fails with the error and the step's note.
ItemOutcome removalProblem(const std::string& itemPath, int error, const char* note);

// System flags block whatever `force` says; the user's locks block unless forced.
std::optional<ItemOutcome> lockProblem(const std::string& itemPath, std::uint32_t flags, bool force);

// Lifts the user's locks of an examined entry when it has any; failures show later, when removing.
void liftLocks(const FileFlags::EntryStatus& entry);

// Removes the examined folder `entry`, named `name` inside `parentFd`, and everything in it, at most
// 512 levels deep, never following a link and never descending into another volume. The first problem
// ends the walk, leaving what is not yet removed in place. An entry that vanishes counts as removed.
std::optional<ItemOutcome> removeTree(int parentFd, const std::string& name, const FileFlags::EntryStatus& entry,
                                      bool force, const std::string& itemPath);

}  // namespace corvanta
