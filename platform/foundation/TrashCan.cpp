#include "platform/foundation/TrashCan.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/foundation/VolumeTrashes.h"
#include "platform/volumes/ExternalVolumes.h"

namespace corvanta {
namespace {

Failure<TrashFailure> lastError() { return fail(TrashFailure{errno}); }

// The first of `volumeMountPoints` whose file system is `device`.
std::optional<std::string> volumeOf(dev_t device, const std::vector<std::string>& volumeMountPoints) {
    for (const auto& mountPoint : volumeMountPoints) {
        struct stat info {};
        if (::stat(mountPoint.c_str(), &info) == 0 && info.st_dev == device) return mountPoint;
    }
    return std::nullopt;
}

// Opens a Trash folder, creating it when missing; it must be a real folder owned by `uid`.
Result<UniqueFd, TrashFailure> openTrashFolder(int parentFd, const char* name, uid_t uid, mode_t mode) {
    if (::mkdirat(parentFd, name, mode) == 0) {
        if (::fchownat(parentFd, name, uid, static_cast<gid_t>(-1), AT_SYMLINK_NOFOLLOW) != 0) return lastError();
    } else if (errno != EEXIST) {
        return lastError();
    }
    UniqueFd fd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return lastError();
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return lastError();
    if (info.st_uid != uid) return fail(TrashFailure{EPERM});
    return fd;
}

Result<UniqueFd, TrashFailure> openVolumeTrash(const std::string& mountPoint, uid_t uid) {
    UniqueFd volume(::open(mountPoint.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!volume) return lastError();
    if (::mkdirat(volume.get(), ".Trashes", 01333) == 0) {
        // Every user must be able to add a folder of their own, whatever the umask took away; a
        // file system without permission bits (FAT) refuses and needs none.
        (void)::fchmodat(volume.get(), ".Trashes", 01333, 0);
    } else if (errno != EEXIST) {
        return lastError();
    }
    // Nobody may list ".Trashes" (01333), so it is opened without asking for read access.
    UniqueFd trashes(::openat(volume.get(), ".Trashes", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!trashes) return lastError();
    // Its owner could swap the folder inside for one of theirs: nothing in it is touched.
    if (!isTrustedVolumeTrashes(trashes.get(), uid)) return fail(TrashFailure{0, true});
    return openTrashFolder(trashes.get(), std::to_string(uid).c_str(), uid, 0700);
}

}  // namespace

std::string numberedName(const std::string& name, unsigned long n) {
    if (n <= 1) return name;
    const std::string extension = paths::pathExtension(name);
    if (extension.empty()) return name + " " + std::to_string(n);
    return name.substr(0, name.size() - extension.size() - 1) + " " + std::to_string(n) + "." + extension;
}

Result<std::string, TrashFailure> moveItemToTrash(const std::string& path, const std::string& homeFolder, uid_t uid) {
    // The mount table is read only for an item away from the home folder's file system.
    struct stat item {};
    struct stat home {};
    const bool onHomeVolume = ::lstat(path.c_str(), &item) == 0 && ::stat(homeFolder.c_str(), &home) == 0 &&
                              item.st_dev == home.st_dev;
    return moveItemToTrash(path, homeFolder, uid, onHomeVolume ? std::vector<std::string>{} : externalVolumeMountPoints());
}

Result<std::string, TrashFailure> moveItemToTrash(const std::string& path, const std::string& homeFolder, uid_t uid,
                                                  const std::vector<std::string>& volumeMountPoints) {
    // A relative path would be resolved against whatever folder the process runs in.
    if (!path.starts_with('/')) return fail(TrashFailure{EINVAL});
    const std::string item = paths::standardized(path);
    struct stat itemInfo {};
    if (::lstat(item.c_str(), &itemInfo) != 0) return lastError();
    struct stat homeInfo {};
    if (::stat(homeFolder.c_str(), &homeInfo) != 0) return lastError();

    std::string trashPath;
    Result<UniqueFd, TrashFailure> trash = fail(TrashFailure{ENOENT});
    if (itemInfo.st_dev == homeInfo.st_dev) {
        UniqueFd home(::open(homeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!home) return lastError();
        trash = openTrashFolder(home.get(), ".Trash", uid, 0700);
        trashPath = paths::appendingPathComponent(homeFolder, ".Trash");
    } else {
        const auto mountPoint = volumeOf(itemInfo.st_dev, volumeMountPoints);
        if (!mountPoint) return fail(TrashFailure{EXDEV});
        trash = openVolumeTrash(*mountPoint, uid);
        trashPath = paths::appendingPathComponent(paths::appendingPathComponent(*mountPoint, ".Trashes"),
                                                  std::to_string(uid));
    }
    if (!trash) return fail(trash.error());

    const std::string name = paths::lastPathComponent(item);
    for (unsigned long n = 1;; ++n) {
        const std::string candidate = numberedName(name, n);
        if (::renameat2(AT_FDCWD, item.c_str(), trash.value().get(), candidate.c_str(), RENAME_NOREPLACE) == 0)
            return paths::appendingPathComponent(trashPath, candidate);
        if (errno != EEXIST) return lastError();
    }
}

Result<Done, Errno> moveItem(const std::string& source, const std::string& destination) {
    if (!source.starts_with('/') || !destination.starts_with('/')) return fail(Errno{EINVAL});
    UniqueFd folder(::open(paths::deletingLastPathComponent(destination).c_str(),
                           O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return fail(Errno{errno});
    const std::string name = paths::lastPathComponent(destination);
    if (::renameat2(AT_FDCWD, source.c_str(), folder.get(), name.c_str(), RENAME_NOREPLACE) != 0)
        return fail(Errno{errno});
    return Done{};
}

}  // namespace corvanta
