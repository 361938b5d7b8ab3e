#include "platform/volumes/MountedVolumes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace corvanta {
namespace {

constexpr std::array<std::string_view, 24> kernelFileSystems = {
    "proc",     "sysfs",      "cgroup",    "cgroup2",  "devtmpfs",  "devpts",   "mqueue",     "debugfs",
    "tracefs",  "securityfs", "pstore",    "bpf",      "configfs",  "fusectl",  "hugetlbfs",  "autofs",
    "binfmt_misc", "efivarfs", "nsfs",     "rpc_pipefs", "selinuxfs", "ramfs",  "nfsd",       "rootfs"};

constexpr std::array<std::string_view, 4> systemFolders = {"/proc", "/sys", "/dev", "/run"};

constexpr std::array<std::string_view, 18> networkFileSystems = {
    "nfs",        "nfs4",         "cifs",         "smb3",           "smbfs",     "ncpfs",
    "afs",        "9p",           "ceph",         "glusterfs",      "lustre",    "davfs",
    "fuse.sshfs", "fuse.rclone",  "fuse.s3fs",    "fuse.davfs2",    "fuse.glusterfs", "fuse.cephfs"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

bool isHidden(const MountEntry& entry) {
    if (contains(kernelFileSystems, entry.fileSystemType)) return true;
    return std::any_of(systemFolders.begin(), systemFolders.end(),
                       [&](std::string_view folder) { return paths::hasPathPrefix(entry.mountPoint, folder); });
}

}  // namespace

std::vector<MountedVolume> visibleVolumes(const std::vector<MountEntry>& table) {
    std::unordered_map<std::string_view, std::size_t> topmost;
    for (std::size_t index = 0; index < table.size(); ++index) topmost[table[index].mountPoint] = index;
    std::vector<MountedVolume> volumes;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const MountEntry& entry = table[index];
        if (isHidden(entry) || topmost.at(entry.mountPoint) != index) continue;
        volumes.push_back(MountedVolume{
            .url = FileURL::directory(paths::standardized(entry.mountPoint)),
            .name = std::nullopt,
            .isBrowsable = entry.root == "/",
            .isLocal = !contains(networkFileSystems, entry.fileSystemType),
            .isReadOnly = entry.isReadOnly,
        });
    }
    return volumes;
}

std::optional<std::vector<MountedVolume>> mountedVolumes() {
    const auto table = readMountTable();
    if (!table) return std::nullopt;
    return visibleVolumes(*table);
}

}  // namespace corvanta
