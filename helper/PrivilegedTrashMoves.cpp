#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "helper/PrivilegedTrashExecutor.h"
#include "helper/TrashOpenModes.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/MountIdentity.h"
#include "platform/foundation/TrashCan.h"
#include "platform/foundation/UniqueFd.h"
#include "shared/CVHelperFailureMessage.h"

namespace corvanta::PrivilegedTrashExecutor {
namespace {

constexpr int chownDepthLimit = 64;
constexpr unsigned long lastBumpedNumber = 9999;

Failure<MoveError> refuse(std::string message) { return fail(MoveError{std::move(message)}); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

Result<Done, MoveError> assertIsOneOf(int folderFd, const std::array<std::string_view, 2>& allowed,
                                      const char* cannotInspect, const char* notAllowed) {
    if (!mountIdOf(folderFd)) return refuse(cannotInspect);
    for (const auto candidate : allowed) {
        const UniqueFd known(::open(std::string(candidate).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (known && sameFileOnSameMount(known.get(), folderFd)) return Done{};
    }
    return refuse(notAllowed);
}

// Why an exclusive rename into the Trash failed: no free name, or an errno.
struct RenameFailure {
    bool noFreeName = false;
    int code = 0;
};

// Renames `name` from `fromFd` into the Trash under the first free name of "Name", "Name 2", …
// "Name 9999"; never replaces anything. Returns the name used.
Result<std::string, RenameFailure> renameExclusivelyIntoTrash(int fromFd, const std::string& name, int trashFd) {
    for (unsigned long n = 1; n <= lastBumpedNumber; ++n) {
        const std::string target = numberedName(name, n);
        if (::renameat2(fromFd, name.c_str(), trashFd, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        if (errno != EEXIST) return fail(RenameFailure{false, errno});
    }
    return fail(RenameFailure{true, 0});
}

Failure<MoveError> trashUnavailable() { return refuse(std::string(CVHelperFailureMessage::trashFolderUnavailable)); }

// True when the open folder has no entries.
bool isEmptyFolder(int folderFd) {
    DirStream listing = DirStream::fromFd(UniqueFd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!listing) return false;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") return false;
    }
    return true;
}

// ".Trash" in the open home folder, made 0700 and given to the caller when missing. The new folder
// is given through the descriptor that was opened, and only while it is still the empty root-owned
// folder just made: the caller may have swapped the name in between.
Result<UniqueFd, MoveError> openOrCreateTrash(int homeFd, uid_t uid, gid_t gid, MissingTrash missing) {
    UniqueFd trash(::openat(homeFd, ".Trash", folderMode));
    if (trash) return trash;
    const int openError = errno;
    // With O_DIRECTORY a symbolic link fails as "not a folder" here rather than as a loop.
    struct stat named {};
    if (openError == ELOOP || (openError == ENOTDIR && ::fstatat(homeFd, ".Trash", &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                               S_ISLNK(named.st_mode)))
        return refuse("Your Trash is a symbolic link; refusing for safety.");
    if (openError != ENOENT) return trashUnavailable();
    if (missing == MissingTrash::leave) return refuse(std::string(notInTrashSentence));
    if (::mkdirat(homeFd, ".Trash", 0700) != 0) return refuse("Could not create your Trash folder.");
    trash.reset(::openat(homeFd, ".Trash", folderMode));
    if (!trash) return trashUnavailable();
    struct stat made {};
    if (::fstat(trash.get(), &made) == 0 && made.st_uid == 0 && isEmptyFolder(trash.get())) {
        [[maybe_unused]] const int given = ::fchown(trash.get(), uid, gid);
    }
    return trash;
}

std::string moveFailedSentence(int code) { return std::string("The move failed: ") + std::strerror(code) + "."; }

}  // namespace

Result<CallerTrash, MoveError> openCallerTrash(uid_t uid, gid_t gid, MissingTrash missing) {
    const auto home = recordedHomeFolder(uid);
    if (!home) return refuse("Could not resolve your home folder.");
    if (home->empty() || *home == "/") return refuse("Your home folder is invalid.");
    // The home may be reached through links (a linked /home, or a home that is itself a link). Such a
    // link could lead to a folder of root or of another user, so the folder opened must be the
    // caller's own, and its ".Trash" too; everything below is opened from these descriptors, never
    // through a link. A link could also lead through /proc/<pid>/root into another process's mounts,
    // where the caller may have bound any folder into his Trash: the folder must be the one this
    // namespace reaches without links. A relative home would be taken from wherever the helper runs.
    const UniqueFd homeFd(home->front() == '/' ? ::open(home->c_str(), homeMode) : -1);
    if (!homeFd) return refuse("Could not open your home folder.");
    if (!pathReachedWithoutLinks(homeFd.get()))
        return refuse("Your home folder lies outside the system's own view of the disk; refusing for safety.");
    struct stat homeInfo {};
    if (::fstat(homeFd.get(), &homeInfo) != 0) return refuse("Could not inspect your home folder.");
    if (homeInfo.st_uid != uid) return refuse("Your home folder is not owned by you; refusing for safety.");
    auto trashFd = openOrCreateTrash(homeFd.get(), uid, gid, missing);
    if (!trashFd) return fail(trashFd.error());
    struct stat trashInfo {};
    const auto trashMount = mountIdOf(trashFd.value().get());
    if (::fstat(trashFd.value().get(), &trashInfo) != 0 || !trashMount)
        return refuse("Could not inspect your Trash folder.");
    if (trashInfo.st_uid != uid) return refuse("Your Trash folder is not owned by you; refusing for safety.");
    return CallerTrash{std::move(trashFd.value()), paths::appendingPathComponent(*home, ".Trash"), *trashMount};
}

Result<Done, MoveError> assertIsAllowedParent(int folderFd) {
    return assertIsOneOf(folderFd, allowedParents, "Could not inspect the source folder.",
                         "The source folder is not an allowed applications folder.");
}

Result<Done, MoveError> assertIsReceiptsParent(int folderFd) {
    return assertIsOneOf(folderFd, allowedReceiptDirs, "Could not inspect the receipts folder.",
                         "The source folder is not the installer-receipts folder.");
}

namespace {

// What a move into the caller's Trash says when it cannot complete.
struct MoveSentences {
    const char* otherVolume;
    const char* notVerified;
    const char* changed;
};

// The item as inspected in its folder, before the move.
struct InspectedItem {
    struct stat info {};
    std::uint64_t mountId = 0;
};

struct MovedItem {
    UniqueFd fd;
    std::string path;
    std::uint64_t mountId = 0;
};

std::optional<InspectedItem> inspect(int itemFd) {
    InspectedItem item;
    const auto mount = mountIdOf(itemFd);
    if (::fstat(itemFd, &item.info) != 0 || !mount) return std::nullopt;
    item.mountId = *mount;
    return item;
}

// Renames the inspected item into the caller's Trash and opens what arrived, refusing when it is not
// the file that was inspected (so it is never re-owned). An item on another mount than the Trash (a
// mount point itself, or on a bind mount of the same file system) is refused before the rename.
Result<MovedItem, MoveError> moveIntoCallerTrash(int parentFd, const std::string& name, const InspectedItem& before,
                                                uid_t callerUID, gid_t callerGID, int openMode,
                                                const MoveSentences& sentences) {
    auto trash = openCallerTrash(callerUID, callerGID);
    if (!trash) return fail(trash.error());
    if (before.mountId != trash.value().mountId) return refuse(sentences.otherVolume);
    const auto renamed = renameExclusivelyIntoTrash(parentFd, name, trash.value().fd.get());
    if (!renamed) {
        if (renamed.error().noFreeName) return refuse("Could not find a free name in the Trash.");
        if (renamed.error().code == EXDEV) return refuse(sentences.otherVolume);
        return refuse(moveFailedSentence(renamed.error().code));
    }
    const std::string& target = renamed.value();
    UniqueFd moved(::openat(trash.value().fd.get(), target.c_str(), openMode));
    if (!moved) return refuse(sentences.notVerified);
    struct stat after {};
    if (::fstat(moved.get(), &after) != 0 || !sameFile(after, before.info) ||
        !liesOnMount(moved.get(), trash.value().mountId))
        return refuse(sentences.changed);
    return MovedItem{std::move(moved), paths::appendingPathComponent(trash.value().path, target), trash.value().mountId};
}

}  // namespace

Result<std::string, MoveError> moveToTrash(const std::string& resolvedPath, uid_t callerUID, gid_t callerGID) {
    const std::string name = paths::lastPathComponent(resolvedPath);
    if (name.empty() || name == "/") return refuse("The item has no name.");
    UniqueFd parent(::open(paths::deletingLastPathComponent(resolvedPath).c_str(), folderMode));
    if (!parent) return refuse("Could not open the source folder.");
    if (auto allowed = assertIsAllowedParent(parent.get()); !allowed) return fail(allowed.error());
    UniqueFd item(::openat(parent.get(), name.c_str(), folderMode));
    if (!item) return refuse("The item changed before it could be removed.");
    const auto before = inspect(item.get());
    if (!before) return refuse("Could not inspect the item.");
    if (!S_ISDIR(before->info.st_mode)) return refuse("The item is not an application bundle.");
    if (before->info.st_uid != 0) return refuse("The item is not owned by the system.");
    item.reset();

    const MoveSentences sentences{
        CVHelperFailureMessage::appOnOtherVolume.data(),
        "The item could not be verified after moving.", "The item changed while being removed and was not re-owned."};
    auto moved = moveIntoCallerTrash(parent.get(), name, *before, callerUID, callerGID, folderMode, sentences);
    if (!moved) return fail(moved.error());
    // The bundle is in the Trash now: a volume mounted inside it keeps its owner, and the move stands.
    chownTree(moved.value().fd.get(), callerUID, callerGID, moved.value().mountId, 0);
    return std::move(moved.value().path);
}

Result<std::string, MoveError> moveReceiptToTrash(const std::string& resolvedPath, uid_t callerUID, gid_t callerGID) {
    const std::string name = paths::lastPathComponent(resolvedPath);
    if (name.empty() || name == "/") return refuse("The receipt has no name.");
    UniqueFd parent(::open(paths::deletingLastPathComponent(resolvedPath).c_str(), folderMode));
    if (!parent) return refuse("Could not open the receipts folder.");
    if (auto allowed = assertIsReceiptsParent(parent.get()); !allowed) return fail(allowed.error());
    UniqueFd receipt(::openat(parent.get(), name.c_str(), receiptMode));
    if (!receipt) return refuse("The receipt changed before it could be removed.");
    const auto before = inspect(receipt.get());
    if (!before) return refuse("Could not inspect the receipt.");
    if (!S_ISREG(before->info.st_mode)) return refuse("The receipt is not a regular file.");
    if (before->info.st_uid != 0) return refuse("The receipt is not owned by the system.");
    if (before->info.st_nlink != 1) return refuse("The receipt has extra hard links.");
    receipt.reset();

    const MoveSentences sentences{CVHelperFailureMessage::receiptOnOtherVolume.data(),
                                  "The receipt could not be verified after moving.",
                                  "The receipt changed while being removed and was not re-owned."};
    auto moved = moveIntoCallerTrash(parent.get(), name, *before, callerUID, callerGID, receiptMode, sentences);
    if (!moved) return fail(moved.error());
    [[maybe_unused]] const int given = ::fchown(moved.value().fd.get(), callerUID, callerGID);
    return std::move(moved.value().path);
}

HandOver chownTree(int rootFd, uid_t uid, gid_t gid, std::uint64_t rootMount, int depth) {
    [[maybe_unused]] const int given = ::fchown(rootFd, uid, gid);
    HandOver handOver = HandOver::whole;
    if (depth >= chownDepthLimit) return handOver;
    DirStream listing = DirStream::fromFd(UniqueFd(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0)));
    if (!listing) return handOver;
    // The duplicate shares the original's position.
    ::rewinddir(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Links fail to open here and keep their owner.
        UniqueFd child(::openat(rootFd, name.c_str(), itemMode));
        if (!child) continue;
        // A bind mount of the same file system keeps the device, so the mount is what tells.
        if (!liesOnMount(child.get(), rootMount)) {
            handOver = HandOver::otherMountLeftOut;
            continue;
        }
        struct stat info {};
        if (::fstat(child.get(), &info) != 0) continue;
        // What another user owns stays theirs, and so does what lies inside it.
        if (info.st_uid != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_nlink < 2) {
            [[maybe_unused]] const int fileGiven = ::fchown(child.get(), uid, gid);
        } else if (S_ISDIR(info.st_mode) &&
                   chownTree(child.get(), uid, gid, rootMount, depth + 1) == HandOver::otherMountLeftOut) {
            handOver = HandOver::otherMountLeftOut;
        }
    }
    return handOver;
}

}  // namespace corvanta::PrivilegedTrashExecutor
