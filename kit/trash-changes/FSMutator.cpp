/*
 * Deletes one item for good after judging where it really lies. The parent folder is resolved and
 * opened first, and the item is then examined and removed by name relative to that descriptor.
 * Locks are judged before a dry run returns and lifted only after it, so a dry run gives its
 * verdict without changing anything.
 */
#include "kit/trash-changes/FSMutator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "kit/trash/TrashLocator.h"
#include "kit/trash/TrashSafety.h"
#include "kit/trash-changes/TreeRemoval.h"
#include "platform/foundation/FileFlags.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/OpenDirectory.h"

namespace corvanta {
namespace {

// None of these names an entry of its own: "." and ".." would lead to the folder itself or its
// parent.
bool isNoItemName(const std::string& name) { return name.empty() || name == "/" || name == "." || name == ".."; }

// The file-system root never counts as a Trash folder, even when listed as one.
bool isTrashFolderOrInside(const std::string& folder, const std::vector<std::string>& trashRoots) {
    return (folder != "/" && std::find(trashRoots.begin(), trashRoots.end(), folder) != trashRoots.end()) ||
           TrashSafety::isInsideAnyTrash(folder, trashRoots);
}

// No value means the item was removed; a value is the outcome that ended the attempt. Called with
// flags 0, unlinkat removes a symbolic link and not its target.
std::optional<ItemOutcome> removeItem(int parentFd, const std::string& name, const FileFlags::EntryStatus& entry,
                                      bool force, const std::string& itemPath) {
    if (S_ISDIR(entry.info.st_mode)) return removeTree(parentFd, name, entry, force, itemPath);
    if (::unlinkat(parentFd, name.c_str(), 0) != 0) {
        if (errno == ENOENT) return ItemOutcome::alreadyGone(itemPath);
        return removalProblem(itemPath, errno, "unlink");
    }
    return std::nullopt;
}

}  // namespace

ItemOutcome FSMutator::deleteItem(const std::string& itemPath, std::optional<std::int64_t> sizeBytes,
                                  const std::vector<std::string>& trashRoots, DeleteOptions options) {
    const std::string name = paths::lastPathComponent(itemPath);
    if (isNoItemName(name)) return ItemOutcome::skippedUnsafe(itemPath, SkipReason::outsideTrash);

    // Only the folder is resolved, not the item, so a link in the Trash is judged by where the
    // link lies and not by what it points to.
    const auto folder = TrashLocator::resolvedRealPath(paths::deletingLastPathComponent(itemPath));
    if (!folder) {
        struct stat info {};
        // A folder that cannot be resolved may simply have vanished together with the item, which
        // counts as gone and not as unsafe.
        if (::lstat(itemPath.c_str(), &info) != 0 && errno == ENOENT) return ItemOutcome::alreadyGone(itemPath);
        return ItemOutcome::skippedUnsafe(itemPath, SkipReason::notInTrashAfterRealpath);
    }
    if (!isTrashFolderOrInside(*folder, trashRoots))
        return ItemOutcome::skippedUnsafe(itemPath, SkipReason::notInTrashAfterRealpath);

    const auto parent = openDirectoryWithoutLinks(*folder);
    if (!parent) return ItemOutcome::failed(itemPath, parent.error().code, "open parent");
    const int parentFd = parent.value().get();

    const auto entry = FileFlags::statAt(parentFd, name);
    if (!entry) {
        if (entry.error().code == ENOENT) return ItemOutcome::alreadyGone(itemPath);
        return ItemOutcome::failed(itemPath, entry.error().code, "fstatat");
    }
    struct stat folderInfo {};
    // A different device means something is mounted at the item's name, and deleting would reach
    // into another file system.
    if (::fstat(parentFd, &folderInfo) == 0 && folderInfo.st_dev != entry.value().info.st_dev)
        return ItemOutcome::skippedUnsafe(itemPath, SkipReason::notInTrashAfterRealpath);
    if (auto problem = lockProblem(itemPath, entry.value().flags, options.force)) return *problem;

    // An unknown, zero or negative size is reported as 0 bytes freed.
    const std::int64_t bytes = sizeBytes && *sizeBytes >= 1 ? *sizeBytes : 0;
    if (options.dryRun) return ItemOutcome::wouldDelete(itemPath, bytes);

    liftLocks(entry.value());
    if (auto problem = removeItem(parentFd, name, entry.value(), options.force, itemPath)) return *problem;

    struct stat after {};
    // Looks the name up again, without following links, so that success is reported only when the
    // name no longer resolves to an entry. Error number 0 marks a failure without a system error.
    if (::fstatat(parentFd, name.c_str(), &after, AT_SYMLINK_NOFOLLOW) == 0)
        return ItemOutcome::failed(itemPath, 0, "still present after delete");
    return ItemOutcome::deleted(itemPath, bytes);
}

}  // namespace corvanta
