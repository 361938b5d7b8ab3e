/*
 * Deletes a root-owned item from a user's Trash, or hands it over to that user, working through
 * open descriptors instead of full paths. Both public functions begin with openRootOwnedTrashItem,
 * whose stat data then serves as the identity that later lookups of the name are compared with.
 * Reclaiming changes the owner through the open descriptor. Deleting empties a folder with
 * removeSubtree, which alternates between enterFolder and handleEntry, and then unlinks the name
 * itself. The Trash's mount id goes along with the walk, so that it stops at a foreign mount.
 * Failures come back as sentences in a MoveError.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "helper/PrivilegedTrashExecutor.h"
#include "helper/TrashOpenModes.h"
#include "platform/foundation/FileFlags.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/MountIdentity.h"

namespace corvanta::PrivilegedTrashExecutor {
namespace {

// Each level of the walk keeps one descriptor open on the stack, so this also bounds how many are
// held at once. The item itself is depth 0: a folder at depth 512 is still entered, one at 513 is
// refused.
constexpr int removalDepthLimit = 512;
// The bits masked out when something is unlocked. Both places that use the mask have already
// refused systemBlocks, so what they really clear is userLocks.
constexpr std::uint32_t clearableFlags = FileFlags::systemBlocks | FileFlags::userLocks;
constexpr const char* mountInside = "A different volume is mounted inside the item; refusing to cross it.";

Failure<MoveError> refuse(std::string message) { return fail(MoveError{std::move(message)}); }

std::string withSystemText(const char* opening, int code) { return opening + std::string(std::strerror(code)) + "."; }

// Inode numbers are unique only within one file system, so the device has to agree too.
bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The Trash and the item named in it, both open and examined, after the checks that reclaim and
// delete share.
struct OpenedItem {
    // Stays open for the whole operation, because later calls name the item relative to this
    // descriptor.
    CallerTrash trash;
    UniqueFd item;
    // Read from the open descriptor, so it describes the file that was opened, whatever the name
    // leads to later.
    struct stat itemInfo {};
};

// Opens first and examines afterwards: the checks all look at one descriptor, so they concern the
// same file even when the name is replaced in between. itemMode contains O_NONBLOCK, so a FIFO in
// the Trash does not make the open wait for a writer.
Result<OpenedItem, MoveError> openRootOwnedTrashItem(const std::string& name, uid_t uid, gid_t gid) {
    auto trash = openCallerTrash(uid, gid);
    if (!trash) return fail(trash.error());
    OpenedItem opened;
    opened.trash = std::move(trash.value());
    opened.item.reset(::openat(opened.trash.fd.get(), name.c_str(), itemMode));
    if (!opened.item) {
        // O_NOFOLLOW turns a link at the last component into ELOOP, which gets its own sentence.
        if (errno == ELOOP) return refuse("The item is a symbolic link; refusing for safety.");
        if (errno == ENOENT) return refuse(std::string(notInTrashSentence));
        return refuse("The item could not be opened.");
    }
    if (::fstat(opened.item.get(), &opened.itemInfo) != 0) return refuse("Could not inspect the item.");
    // A folder bound over the name keeps the device of the Trash when it is of the same file system.
    if (!liesOnMount(opened.item.get(), opened.trash.mountId))
        return refuse("The item is on a different volume from your Trash.");
    if (opened.itemInfo.st_uid != 0) return refuse("The item is already yours (it does not require elevation).");
    return opened;
}

// Names in an open folder, read to the end before anything is removed.
Result<std::vector<std::string>, MoveError> entryNames(int folderFd) {
    // The stream takes ownership of the descriptor it is given, so it gets a duplicate and the
    // caller's stays open for the later openat and unlinkat calls. A duplicate shares its read
    // position with the original, hence the rewind before reading.
    DirStream listing = DirStream::fromFd(UniqueFd(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0)));
    if (!listing) return refuse("Could not read a folder while removing it.");
    ::rewinddir(listing.get());
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get())) {
        // Copied at once, since the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        // Following these two would lead the walk back into the folder itself or up to its parent.
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

// One folder being emptied: its descriptor, its entries and how far the walk got.
struct FolderInWalk {
    UniqueFd fd;
    // Empty for the item itself, whose name deleteTrashItem removes.
    std::string nameInParent;
    int depth = 0;
    std::vector<std::string> names;
    // Index of the next name to handle, equal to names.size() when the folder is finished. It
    // moves on before the entry is handled, so coming back from a subfolder continues with the
    // entry after it.
    std::size_t next = 0;
};

// Owns the descriptor from the call on, so a refusal closes it. The mount is tested again on the
// folder actually opened, which catches a mount made after handleEntry looked at the name, and
// before any of its names are read.
Result<FolderInWalk, MoveError> enterFolder(UniqueFd fd, std::string nameInParent, int depth,
                                            std::uint64_t expectedMount) {
    if (depth > removalDepthLimit) return refuse("The folder is nested too deep to remove safely.");
    const auto mount = mountIdOf(fd.get());
    if (!mount) return refuse("Could not inspect a folder while removing it.");
    if (*mount != expectedMount) return refuse(mountInside);
    auto names = entryNames(fd.get());
    if (!names) return fail(names.error());
    return FolderInWalk{std::move(fd), std::move(nameInParent), depth, std::move(names.value()), 0};
}

// Removes one entry that is not a folder, or opens a folder entry so that the walk enters it.
// Returns the opened folder, or an invalid descriptor when the entry is done with.
Result<UniqueFd, MoveError> handleEntry(int folderFd, const std::string& name, bool force, std::uint64_t expectedMount) {
    // Type, flags and mount id are all taken from this one result, so the decisions below concern
    // the same file.
    const auto status = FileFlags::statAt(folderFd, name);
    if (!status) {
        // An entry that vanished after the names were read counts as removed; the open and the
        // unlink below treat ENOENT the same way.
        if (status.error().code == ENOENT) return UniqueFd();
        return refuse("Could not inspect an item while removing it.");
    }
    const struct stat& info = status.value().info;
    const auto mount = mountIdOf(status.value().handle.get());
    if (!mount) return refuse("Could not inspect an item while removing it.");
    // Files as well as folders: a file may be bound over a file.
    if (*mount != expectedMount) return refuse(mountInside);
    const std::uint32_t flags = status.value().flags;
    // Tested before the user locks, so force has no influence on it.
    if (flags & FileFlags::systemBlocks) return refuse("The item contains a system-locked file and cannot be fully removed.");
    if (flags & FileFlags::userLocks) {
        if (!force) return refuse("The item contains a locked file. Turn on Force Empty to remove it.");
        // A failure shows up below, when the entry cannot be removed.
        [[maybe_unused]] const auto cleared = FileFlags::set(status.value(), flags & ~clearableFlags);
    }
    if (S_ISDIR(info.st_mode)) {
        // subfolderMode demands a folder and follows no link, so a name exchanged after the look
        // above makes the open fail instead of leading the walk elsewhere.
        UniqueFd child(::openat(folderFd, name.c_str(), subfolderMode));
        if (!child) {
            if (errno == ENOENT) return UniqueFd();
            return refuse("Could not open a folder while removing it.");
        }
        return child;
    }
    // Without AT_REMOVEDIR this does not remove folders, and for a symbolic link it removes the
    // link, not its target.
    if (::unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT)
        return refuse(withSystemText("An item could not be removed: ", errno));
    return UniqueFd();
}

// Empties the open folder `itemFd` (the item itself stays), with an explicit stack of open
// folders rather than recursion. The first error ends the walk; what was removed stays removed.
Result<Done, MoveError> removeSubtree(UniqueFd itemFd, bool force, std::uint64_t expectedMount) {
    // For an item holding folder "a" with file "f": the item's frame opens "a" and pushes it at
    // depth 1, "f" is unlinked there, the frame of "a" is popped and "a" is removed through the
    // item's descriptor. Then the item's own frame is popped and the loop ends.
    std::vector<FolderInWalk> stack;
    auto root = enterFolder(std::move(itemFd), std::string(), 0, expectedMount);
    if (!root) return fail(root.error());
    stack.push_back(std::move(root.value()));
    while (!stack.empty()) {
        FolderInWalk& folder = stack.back();
        if (folder.next == folder.names.size()) {
            // Moved out first, because pop_back destroys the frame along with its name and closes
            // its descriptor.
            const std::string name = std::move(folder.nameInParent);
            stack.pop_back();
            // The frame just popped was the item itself, which the caller removes.
            if (stack.empty()) break;
            if (::unlinkat(stack.back().fd.get(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                return refuse(withSystemText("A folder could not be removed: ", errno));
            continue;
        }
        // This reference and `folder` point into the stack and hold only until push_back below,
        // which may move the frames; enterFolder gets its own copy of the name before that.
        const std::string& name = folder.names[folder.next++];
        auto child = handleEntry(folder.fd.get(), name, force, expectedMount);
        if (!child) return fail(child.error());
        if (!child.value()) continue;
        auto entered = enterFolder(std::move(child.value()), name, folder.depth + 1, expectedMount);
        if (!entered) return fail(entered.error());
        stack.push_back(std::move(entered.value()));
    }
    return Done{};
}

// `gone` is kept apart from `failed` because a deletion counts a vanished name as success and an
// unreadable one as an error.
enum class Recheck { same, gone, failed, otherFile };

// Whether the name still holds the item opened, on the Trash's own mount.
Recheck recheckName(const CallerTrash& trash, const std::string& name, const struct stat& opened) {
    // O_PATH with O_NOFOLLOW opens a link as itself, so a link put in the item's place comes out
    // as otherFile, not as a failed open.
    const UniqueFd now(::openat(trash.fd.get(), name.c_str(), lookMode));
    if (!now) return errno == ENOENT ? Recheck::gone : Recheck::failed;
    struct stat info {};
    if (::fstat(now.get(), &info) != 0) return Recheck::failed;
    return sameFile(info, opened) && liesOnMount(now.get(), trash.mountId) ? Recheck::same : Recheck::otherFile;
}

}  // namespace

Result<std::string, MoveError> reclaimTrashItemToCaller(const std::string& name, uid_t callerUID, gid_t callerGID) {
    auto opened = openRootOwnedTrashItem(name, callerUID, callerGID);
    if (!opened) return fail(opened.error());
    const OpenedItem& item = opened.value();
    if (S_ISREG(item.itemInfo.st_mode)) {
        // Further hard links are names of the same inode, so a new owner would apply to them as
        // well, wherever they lie.
        if (item.itemInfo.st_nlink != 1) return refuse("The item has extra hard links; refusing for safety.");
        // Works on the descriptor, so the name is not looked up again after the checks.
        if (::fchown(item.item.get(), callerUID, callerGID) != 0)
            return refuse(withSystemText("The item could not be reclaimed: ", errno));
    } else if (S_ISDIR(item.itemInfo.st_mode)) {
        if (chownTree(item.item.get(), callerUID, callerGID, item.trash.mountId, 0) == HandOver::otherMountLeftOut)
            return refuse(mountInside);
    } else {
        return refuse("The item is not a file or folder.");
    }
    return paths::appendingPathComponent(item.trash.path, name);
}

// The order matters: locks are cleared before the contents go, the contents before the name, and
// the name is compared with the opened item ahead of each of these stages. From the first
// recheckName on, a name that has vanished counts as deleted.
Result<Done, MoveError> deleteTrashItem(const std::string& name, uid_t callerUID, gid_t callerGID, bool force) {
    auto opened = openRootOwnedTrashItem(name, callerUID, callerGID);
    if (!opened) return fail(opened.error());
    OpenedItem& item = opened.value();
    const int trashFd = item.trash.fd.get();
    const struct stat itemInfo = item.itemInfo;
    constexpr const char* swappedBeforeRemoval = "The item changed before it could be removed; nothing was deleted for it.";

    // The flags come from a second look at the name; it must still be the item opened.
    const auto status = FileFlags::statAt(trashFd, name);
    if (!status) return refuse("Could not inspect the item.");
    if (!sameFile(status.value().info, itemInfo) || !liesOnMount(status.value().handle.get(), item.trash.mountId))
        return refuse(swappedBeforeRemoval);
    const std::uint32_t flags = status.value().flags;
    if (flags & FileFlags::systemBlocks) return refuse("The item is locked by the system and cannot be removed.");
    if (flags & FileFlags::userLocks) {
        if (!force) return refuse("The item is locked. Turn on Force Empty to remove it.");
        // Unlike for an entry inside a folder, a failed unlock ends the work here, while nothing
        // has been removed yet.
        if (!FileFlags::set(status.value(), flags & ~clearableFlags))
            return refuse("The item is locked and could not be unlocked for removal.");
    }

    // Stays 0 for a file and becomes AT_REMOVEDIR for a folder; it also selects the sentence when
    // the second recheck finds another file.
    int removalFlags = 0;
    if (S_ISDIR(itemInfo.st_mode)) {
        // Checked before emptying as well, so that a swapped name never costs its contents.
        switch (recheckName(item.trash, name, itemInfo)) {
        case Recheck::same: break;
        case Recheck::gone: return Done{};
        case Recheck::failed: return refuse("The item changed before it could be removed.");
        case Recheck::otherFile: return refuse(swappedBeforeRemoval);
        }
        // The walk takes over the descriptor, so item.item must not be used after this; the
        // rechecks use the copied itemInfo.
        if (auto emptied = removeSubtree(std::move(item.item), force, item.trash.mountId); !emptied)
            return fail(emptied.error());
        removalFlags = AT_REMOVEDIR;
    } else if (S_ISREG(itemInfo.st_mode)) {
        item.item.reset();
    } else {
        return refuse("The item is not a file or folder.");
    }

    // Emptying can take long, and the name may have been given to something else meanwhile, so it
    // is compared once more right before the unlink.
    switch (recheckName(item.trash, name, itemInfo)) {
    case Recheck::same: break;
    case Recheck::gone: return Done{};
    case Recheck::failed: return refuse("The item changed before it could be removed.");
    case Recheck::otherFile:
        return refuse(removalFlags == AT_REMOVEDIR
                          ? "The item changed while it was being removed; some of its contents may already be deleted."
                          : swappedBeforeRemoval);
    }
    if (::unlinkat(trashFd, name.c_str(), removalFlags) != 0 && errno != ENOENT)
        return refuse(withSystemText("The item could not be removed: ", errno));
    struct stat still {};
    // Anything at the name counts as still present, a link without a target included, since links
    // are not followed.
    if (::fstatat(trashFd, name.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0)
        return refuse("The item is still present after deletion.");
    return Done{};
}

}  // namespace corvanta::PrivilegedTrashExecutor
