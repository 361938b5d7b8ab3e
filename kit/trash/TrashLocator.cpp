#include "kit/trash/TrashLocator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "kit/trash/TrashSafety.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/RealPath.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/foundation/VolumeTrashes.h"
#include "platform/volumes/ExternalVolumes.h"

namespace corvanta {
namespace {

// A volume's Trash folder counts only when it is a real folder of this user, reached through no link,
// inside a ".Trashes" that the platform Trash would use too.
bool isOwnVolumeTrash(const std::string& mountPoint, const std::string& candidate, uid_t uid) {
    const UniqueFd trashes(::open((mountPoint + "/.Trashes").c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!trashes || !isTrustedVolumeTrashes(trashes.get(), uid)) return false;
    const auto real = TrashLocator::resolvedRealPath(candidate);
    if (!real || *real != candidate) return false;
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == uid;
}

}  // namespace

std::vector<TrashLocator::Root> TrashLocator::discoverRoots() {
    return discoverRoots(homeFolder(), externalVolumeMountPoints(), ::getuid());
}

std::vector<TrashLocator::Root> TrashLocator::discoverRoots(const std::string& homeFolder,
                                                            const std::vector<std::string>& externalMountPoints,
                                                            uid_t uid) {
    // The home folder may be reached through a link; its ".Trash" may not be one, as the platform
    // Trash and the helper refuse such a Trash too.
    // A fresh home has no Trash folder until the first move makes one: that is an empty Trash.
    const std::string homeTrashPath = homeFolder + "/.Trash";
    std::vector<Root> roots;
    struct stat homeTrashInfo {};
    if (::lstat(homeTrashPath.c_str(), &homeTrashInfo) == 0) {
        if (!S_ISDIR(homeTrashInfo.st_mode)) return {};
        const auto homeTrash = resolvedRealPath(homeTrashPath);
        if (!homeTrash) return {};
        roots.push_back({*homeTrash, "/", true});
    } else if (errno != ENOENT) {
        return {};
    }
    for (const auto& mountPoint : externalMountPoints) {
        const std::string candidate = mountPoint + "/.Trashes/" + std::to_string(uid);
        if (isOwnVolumeTrash(mountPoint, candidate, uid)) roots.push_back({candidate, mountPoint, false});
    }
    return roots;
}

bool TrashLocator::homeTrashAbsent(const std::string& homeFolder) {
    struct stat info {};
    return ::lstat((homeFolder + "/.Trash").c_str(), &info) != 0 && errno == ENOENT;
}

std::vector<std::string> TrashLocator::externalVolumeMountPoints() {
    return corvanta::externalVolumeMountPoints();
}

std::vector<std::string> TrashLocator::discoverTrashRoots() {
    std::vector<std::string> paths;
    for (auto& root : discoverRoots()) paths.push_back(std::move(root.path));
    return paths;
}

std::optional<std::string> TrashLocator::resolvedRealPath(const std::string& path) { return realPath(path); }

std::optional<TrashLocator::Root> TrashLocator::root(const std::string& path, const std::vector<Root>& roots) {
    for (const auto& candidate : roots)
        if (TrashSafety::contains(candidate.path, path)) return candidate;
    return std::nullopt;
}

}  // namespace corvanta
