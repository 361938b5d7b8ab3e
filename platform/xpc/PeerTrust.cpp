/*
 * Decides whether the process at the other end of a socket is acceptable, resting on file
 * ownership and permissions. A path is walked from "/" one component at a time through open
 * descriptors, and each component is checked for its owner, its write permissions and its kind.
 * One check then compares the peer's running executable with the file the walk arrived at; the
 * other asks for a root peer and walks the folder that holds the socket.
 */
#include "platform/xpc/PeerTrust.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

bool writableByOthers(const struct stat& info) { return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// The status of the last component when the path is root-controlled.
std::optional<struct stat> rootControlledStatus(const std::string& path, PathKind kind) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    UniqueFd current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current) return std::nullopt;
    const std::vector<std::string> components = paths::pathComponents(path);
    // components[0] is "/" itself.
    for (std::size_t index = 0; index < components.size(); ++index) {
        if (index > 0) {
            if (components[index] == "..") return std::nullopt;
            // Opening relative to the descriptor just checked ties each step to that very folder,
            // even if the path is renamed meanwhile. With O_PATH, O_NOFOLLOW opens a symbolic link
            // itself instead of failing, and the kind checks below then refuse it.
            UniqueFd next(::openat(current.get(), components[index].c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!next) return std::nullopt;
            current = std::move(next);
        }
        struct stat info {};
        if (::fstat(current.get(), &info) != 0 || info.st_uid != 0) return std::nullopt;
        const bool last = index + 1 == components.size();
        if (!last) {
            if (!S_ISDIR(info.st_mode)) return std::nullopt;
            // Others may add entries to a sticky folder but never replace root's.
            if (writableByOthers(info) && (info.st_mode & S_ISVTX) == 0) return std::nullopt;
            continue;
        }
        // The sticky bit earns no allowance here: /tmp may be passed through on the way but is
        // refused as the folder asked for.
        const bool wantedKind = kind == PathKind::regularFile ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode);
        if (writableByOthers(info) || !wantedKind) return std::nullopt;
        return info;
    }
    return std::nullopt;
}

}  // namespace

bool isRootControlledPath(const std::string& path, PathKind kind) { return rootControlledStatus(path, kind).has_value(); }

bool peerRunsTrustedExecutable(const PeerCredentials& peer, const std::string& trustedExecutable) {
    const auto trusted = rootControlledStatus(trustedExecutable, PathKind::regularFile);
    if (!trusted) return false;
    struct stat running {};
    const std::string executableLink = "/proc/" + std::to_string(peer.pid) + "/exe";
    // stat follows the /proc link to the file the process is really running, so if a new file has
    // taken the program's place since the peer started, the two do not match.
    if (::stat(executableLink.c_str(), &running) != 0) return false;
    // Inode numbers are unique only within one device, so both must agree.
    return running.st_dev == trusted->st_dev && running.st_ino == trusted->st_ino;
}

bool peerIsRootBehindRootFolder(const PeerCredentials& peer, const std::string& socketPath) {
    return peer.uid == 0 && isRootControlledPath(paths::deletingLastPathComponent(socketPath), PathKind::directory);
}

}  // namespace corvanta
