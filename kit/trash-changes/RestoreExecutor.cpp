/*
 * Moves one item from a Trash folder back to its original folder. It checks source and destination
 * before changing anything, then unlocks the item and tries a rename that refuses to overwrite.
 * Where a rename cannot serve, the item is copied under a staging name in the destination folder,
 * compared, renamed into place and then deleted from the Trash. Both parent folders are held open
 * as descriptors for the rename and the copy, while the final delete goes by path through
 * FSMutator and its own checks.
 */
#include "kit/trash-changes/RestoreExecutor.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include "kit/trash-changes/FSMutator.h"
#include "kit/trash-changes/RestorePlanner.h"
#include "kit/trash/TrashSafety.h"
#include "kit/trash-changes/TreeRemoval.h"
#include "platform/foundation/FileCopy.h"
#include "platform/foundation/FileFlags.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/OpenDirectory.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

// The original folder, opened once: every check and the move itself use this descriptor, so a
// folder swapped for a link after it was checked cannot redirect the item.
struct DestinationFacts {
    // Stays false when the folder could not be examined at all, which the caller reports as a
    // missing parent.
    bool exists = false;
    bool isDirectory = false;
    bool isSymlink = false;
    // Stays false when no descriptor could be opened, so the caller's test for it also keeps an
    // invalid descriptor away from the move.
    bool isWritable = false;
    // Compared with the source's device to choose between rename and copy; set only when the
    // folder was opened.
    dev_t device = 0;
    // Names already taken. Empty too when the folder may not be listed, so a name that looks free
    // can still collide.
    std::set<std::string> names;
    UniqueFd fd;
    std::optional<std::string> realPath;  // where the opened folder is, all links resolved
};

// Avoids a double slash at the root: "/" and "a" give "/a", while "/b" and "a" give "/b/a".
std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::vector<std::string> pathsOf(const std::vector<TrashLocator::Root>& roots) {
    std::vector<std::string> paths;
    for (const auto& root : roots) paths.push_back(root.path);
    return paths;
}

// The equality test is needed because a Trash folder does not lie inside itself.
bool isTrashOrInside(const std::string& path, const std::vector<std::string>& trashPaths) {
    return std::find(trashPaths.begin(), trashPaths.end(), path) != trashPaths.end() ||
           TrashSafety::isInsideAnyTrash(path, trashPaths);
}

// The original folder comes from a .DS_Store that whoever prepared a drive controls.
bool isPlainAbsoluteFolder(const std::string& path) {
    // Normalising must leave the path unchanged. A NUL byte is refused because system calls stop
    // reading there and would open a shorter path than the one checked.
    return path.find('\0') == std::string::npos && path != "/" && TrashSafety::lexicalNormalize(path) == path;
}

// The name is later used relative to the destination descriptor, where a slash or ".." would lead
// to a different folder.
bool isSingleName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::set<std::string> namesIn(int folderFd) {
    std::set<std::string> names;
    // Opening "." anew gives the listing its own read position and leaves the caller's descriptor
    // open when the stream closes. It needs read permission, so a folder opened with O_PATH for
    // lack of it yields no names.
    const DirStream stream = DirStream::fromFd(UniqueFd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!stream) return names;
    while (const dirent* entry = ::readdir(stream.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.insert(entry->d_name);
    }
    return names;
}

// The path the kernel knows for an open folder.
std::optional<std::string> realPathOf(int folderFd) {
    // Linux offers each open descriptor as a link under /proc/self/fd, so this resolves the folder
    // actually held and not whatever its path names now.
    return TrashLocator::resolvedRealPath("/proc/self/fd/" + std::to_string(folderFd));
}

DestinationFacts examineDestination(const std::string& folder) {
    DestinationFacts facts;
    // Only the final component must not be a link; a folder without read access can still be moved into.
    facts.fd.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // O_PATH needs no read permission on the folder itself, and the descriptor still serves as the
    // base for renameat2.
    if (!facts.fd && errno == EACCES) facts.fd.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!facts.fd) {
        // The open failed, so this lookup only finds out what is there, to tell a missing folder
        // from a link or a plain file.
        if (::lstat(folder.c_str(), &info) != 0) return facts;
        facts.exists = true;
        facts.isDirectory = S_ISDIR(info.st_mode);
        facts.isSymlink = S_ISLNK(info.st_mode);
        return facts;
    }
    if (::fstat(facts.fd.get(), &info) != 0) return facts;
    facts.exists = true;
    facts.isDirectory = true;
    // Asking the kernel also catches a file system mounted read-only, which the permission bits
    // alone would not show.
    facts.isWritable = ::faccessat(facts.fd.get(), ".", W_OK, 0) == 0;
    facts.device = info.st_dev;
    facts.names = namesIn(facts.fd.get());
    facts.realPath = realPathOf(facts.fd.get());
    return facts;
}

// A link's target as raw bytes; nothing when it cannot be read or may have been cut short.
std::optional<std::string> readLinkAt(int dirFd, const std::string& name) {
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(dirFd, name.c_str(), target, sizeof target);
    // readlinkat adds no terminator and cuts long targets silently, so a completely filled buffer
    // is treated as cut short.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
    return std::string(target, static_cast<std::size_t>(length));
}

std::optional<std::vector<std::string>> entryNames(DIR* stream) {
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared first. A partial list must not pass as complete, or entries would be missing from
    // the copy.
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    }
    if (errno != 0) return std::nullopt;
    return names;
}

bool copyTree(int sourceParent, const std::string& sourceName, int destParent, const std::string& destName, int depth);

// Copies one folder through descriptors for both sides and calls copyTree for each entry. The
// first entry that fails ends the copy, and what was made so far is left for the caller to remove.
bool copyFolder(int sourceParent, const std::string& sourceName, int destParent, const std::string& destName,
                mode_t mode, int depth) {
    // Writable while it fills; the source's permission bits come last, so read-only folders copy too.
    if (::mkdirat(destParent, destName.c_str(), mode | S_IRWXU) != 0 && errno != EEXIST) return false;
    UniqueFd source(::openat(sourceParent, sourceName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    UniqueFd dest(::openat(destParent, destName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!source || !dest) return false;
    const DirStream stream = DirStream::fromFd(std::move(source));
    if (!stream) return false;
    const auto names = entryNames(stream.get());
    if (!names) return false;
    for (const auto& name : *names) {
        if (!copyTree(::dirfd(stream.get()), name, dest.get(), name, depth + 1)) return false;
    }
    // The exact mode is set on the open folder, since mkdirat applies the umask and the owner bits
    // were added. For a source of 0555 the folder is requested as 0755 and ends as 0555.
    return ::fchmod(dest.get(), mode) == 0 && ::fsync(dest.get()) == 0;
}

bool copyRegularFile(int sourceParent, const std::string& sourceName, int destParent, const std::string& destName,
                     mode_t mode) {
    // Non-blocking, in case the name now holds a FIFO; the type is checked on what was opened.
    UniqueFd source(::openat(sourceParent, sourceName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!source || ::fstat(source.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
    // O_EXCL makes the copy fail if the name exists, so nothing already there is written to.
    UniqueFd dest(::openat(destParent, destName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!dest) return false;
    // Data, mode and the flush to disk must all succeed, because the source is deleted on the
    // strength of this copy. The mode is set again since the umask may have reduced it at
    // creation.
    return copyFileDataAndAttributes(source.get(), dest.get()).ok() && ::fchmod(dest.get(), mode) == 0 &&
           ::fsync(dest.get()) == 0;
}

// Copies links as links, folders entry by entry and regular files with their data; anything else
// (a FIFO, a device, a socket) cannot be copied faithfully and fails the copy.
bool copyTree(int sourceParent, const std::string& sourceName, int destParent, const std::string& destName, int depth) {
    // Bounds the recursion. The item itself has depth 0 and each folder level adds 1.
    if (depth > RestoreExecutor::maximumCopyDepth) return false;
    struct stat info {};
    if (::fstatat(sourceParent, sourceName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // Drops the type bits and keeps the permission, setuid, setgid and sticky bits: 040755 becomes
    // 0755.
    const mode_t mode = info.st_mode & 07777;
    if (S_ISLNK(info.st_mode)) {
        const auto target = readLinkAt(sourceParent, sourceName);
        return target && ::symlinkat(target->c_str(), destParent, destName.c_str()) == 0;
    }
    if (S_ISDIR(info.st_mode)) return copyFolder(sourceParent, sourceName, destParent, destName, mode, depth);
    if (S_ISREG(info.st_mode)) return copyRegularFile(sourceParent, sourceName, destParent, destName, mode);
    return false;
}

// Compares the copy with the source: same type, same link target, same file length.
bool copyMatches(const struct stat& source, int sourceParent, const std::string& sourceName, int destParent,
                 const std::string& copyName) {
    struct stat copy {};
    if (::fstatat(destParent, copyName.c_str(), &copy, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if ((copy.st_mode & S_IFMT) != (source.st_mode & S_IFMT)) return false;
    if (S_ISLNK(source.st_mode)) return readLinkAt(sourceParent, sourceName) == readLinkAt(destParent, copyName);
    // The contents of a folder are not compared here; copyTree has already failed if it could not
    // copy one of the entries it listed.
    if (S_ISDIR(source.st_mode)) return true;
    return copy.st_size == source.st_size;
}

// Removes a partial or unused staging copy of ours; errors are ignored.
void removeStagingCopy(int destParent, const std::string& name) {
    const auto entry = FileFlags::statAt(destParent, name);
    if (!entry) return;
    if (S_ISDIR(entry.value().info.st_mode))
        (void)removeTree(destParent, name, entry.value(), true, name);
    else
        ::unlinkat(destParent, name.c_str(), 0);
}

// Clears only the user's lock bits and leaves other flags as they are. A failure is ignored here,
// and the move that follows shows whether the item could be handled.
void unlockSource(int sourceParent, const std::string& name) {
    const auto entry = FileFlags::statAt(sourceParent, name);
    if (entry && (entry.value().flags & FileFlags::userLocks))
        (void)FileFlags::set(entry.value(), entry.value().flags & ~FileFlags::userLocks);
}

// Copies to a hidden name beside the destination, checks the copy, renames it into place and only
// then deletes the source from the Trash.
RestoreOutcome copyIntoPlace(int sourceParent, const std::string& sourceName, const std::string& sourcePath,
                             int destParent, const std::string& destName, const std::string& destPath,
                             const std::string& originalName, const std::vector<std::string>& trashPaths) {
    // The random part keeps staging names of separate put backs apart, and staging in the
    // destination folder lets the last step be a rename within one folder.
    const std::string staging = RestoreExecutor::stagingPrefix + makeUuidString();
    struct stat source {};
    // Taken before the copy, as the reference for type and length that the copy is compared with.
    if (::fstatat(sourceParent, sourceName.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) return RestoreOutcome::sourceGone();
    if (!copyTree(sourceParent, sourceName, destParent, staging, 0)) {
        removeStagingCopy(destParent, staging);
        return RestoreOutcome::copyFailed("copy");
    }
    if (!copyMatches(source, sourceParent, sourceName, destParent, staging)) {
        removeStagingCopy(destParent, staging);
        return RestoreOutcome::copyFailed("verify mismatch");
    }
    // RENAME_NOREPLACE makes the kernel refuse an existing name in the same step, so an item
    // created since the names were listed is not overwritten.
    if (::renameat2(destParent, staging.c_str(), destParent, destName.c_str(), RENAME_NOREPLACE) != 0) {
        // Saved at once, because the cleanup makes system calls that can change errno.
        const int error = errno;
        removeStagingCopy(destParent, staging);
        if (error == EEXIST) return RestoreOutcome::destTaken();
        return RestoreOutcome::failed("finalize rename errno " + std::to_string(error));
    }
    ::fsync(destParent);  // the rename must last before the only other copy goes
    // Force is needed because entries inside a folder may still carry the user's locks; only the
    // item itself was unlocked before.
    const auto removal = FSMutator::deleteItem(sourcePath, std::nullopt, trashPaths, {.force = true, .dryRun = false});
    if (removal.kind == ItemOutcome::Kind::deleted || removal.kind == ItemOutcome::Kind::alreadyGone)
        return RestoreOutcome::restored(destPath, RestoreStrategy::copyVerifyRemove, originalName);
    // The item is already in place, so this outcome tells of a leftover copy and not of a failed
    // put back.
    return RestoreOutcome::sourceRemoveFailed(destPath, originalName);
}

}  // namespace

RestoreOutcome RestoreExecutor::restore(const std::string& sourcePath, const PutBackInfo& info,
                                        const std::vector<TrashLocator::Root>& trashRoots, bool forceCopy) {
    const std::vector<std::string> trashPaths = pathsOf(trashRoots);
    const std::string& folder = info.originalParent;

    struct stat source {};
    // lstat examines a link itself, so a link whose target is gone can still be put back.
    if (::lstat(sourcePath.c_str(), &source) != 0)
        return errno == ENOENT ? RestoreOutcome::sourceGone() : RestoreOutcome::failed("lstat source");
    const std::string sourceName = paths::lastPathComponent(sourcePath);
    // Resolves the folder alone; resolving the whole path would follow an item that is a link and
    // judge its target's location.
    const auto sourceFolder = TrashLocator::resolvedRealPath(paths::deletingLastPathComponent(sourcePath));
    if (!sourceFolder) return RestoreOutcome::failed("resolve source parent");
    const DestinationFacts destination = examineDestination(folder);

    if (!TrashSafety::isInsideAnyTrash(joined(*sourceFolder, sourceName), trashPaths))
        return RestoreOutcome::rejected(RestoreRejection::sourceNotInTrash);
    // These tests look at the text of the record only. They come before the tests of what is on
    // disk, so a refused path is reported as such whether or not the folder exists.
    if (!isPlainAbsoluteFolder(folder) || !isSingleName(info.originalName) || RestorePlanner::isDenied(folder))
        return RestoreOutcome::rejected(RestoreRejection::destinationUntrusted);
    if (isTrashOrInside(folder, trashPaths)) return RestoreOutcome::rejected(RestoreRejection::restoreIntoTrash);
    if (!destination.exists) return RestoreOutcome::rejected(RestoreRejection::destParentMissing);
    if (destination.isSymlink) return RestoreOutcome::rejected(RestoreRejection::destParentSymlink);
    if (!destination.isDirectory) return RestoreOutcome::rejected(RestoreRejection::destParentNotDir);
    if (!destination.isWritable) return RestoreOutcome::rejected(RestoreRejection::destNotWritable);
    // Works from the listing taken earlier, so the name is only a proposal. The rename that must
    // not overwrite has the last word.
    const auto destName = RestorePlanner::firstFreeName(info.originalName, destination.names, S_ISDIR(source.st_mode));
    if (!destName) return RestoreOutcome::rejected(RestoreRejection::noFreeName);
    const std::string destPath = joined(folder, *destName);
    const bool sameVolume = source.st_dev == destination.device;

    // The folder was checked as written; links inside it must not lead anywhere else.
    if (!destination.realPath) return RestoreOutcome::failed("resolve dest parent");
    // O_NOFOLLOW guards only the last part of the path. With "/a/b" where "a" is a link to a
    // denied place, the path as written passes and the resolved one is refused here.
    if (RestorePlanner::isDenied(*destination.realPath) || isTrashOrInside(*destination.realPath, trashPaths))
        return RestoreOutcome::rejected(RestoreRejection::destinationUntrusted);
    const auto trash = TrashLocator::root(joined(*sourceFolder, sourceName), trashRoots);
    if (!trash) return RestoreOutcome::failed("source no longer inside Trash");
    const auto sourceParent = openDirectoryWithoutLinks(*sourceFolder);
    if (!sourceParent) return RestoreOutcome::failed("open source parent");
    const int sourceFd = sourceParent.value().get();
    const int destFd = destination.fd.get();

    // An item from another drive's Trash may only return to the device that Trash is on, so
    // records on that drive cannot place files elsewhere, such as in the home folder.
    if (!trash->isHome) {
        struct stat trashInfo {}, destInfo {};
        if (::fstat(sourceFd, &trashInfo) != 0 || ::fstat(destFd, &destInfo) != 0 || trashInfo.st_dev != destInfo.st_dev)
            return RestoreOutcome::rejected(RestoreRejection::destinationUntrusted);
    }

    unlockSource(sourceFd, sourceName);
    if (sameVolume && !forceCopy) {
        if (::renameat2(sourceFd, sourceName.c_str(), destFd, destName->c_str(), RENAME_NOREPLACE) == 0)
            return RestoreOutcome::restored(destPath, RestoreStrategy::rename, info.originalName);
        // ENOENT means the item left the Trash after the checks, and EEXIST that the chosen name
        // was taken meanwhile.
        if (errno == ENOENT) return RestoreOutcome::sourceGone();
        if (errno == EEXIST) return RestoreOutcome::destTaken();
        // EXDEV can occur even with equal device numbers, for example between two mounts of one
        // file system, so it falls through to the copy. Other errors end the put back.
        if (errno != EXDEV) return RestoreOutcome::failed("rename errno " + std::to_string(errno));
    }
    // Reached when the devices differ, when a copy was asked for, or after EXDEV. The source path
    // is passed along because the final delete starts from a path.
    return copyIntoPlace(sourceFd, sourceName, sourcePath, destFd, *destName, destPath, info.originalName, trashPaths);
}

}  // namespace corvanta
