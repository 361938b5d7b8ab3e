/*
 * Selects the mounts that count as visible volumes and sets the flags of each. mountedVolumes
 * gathers the inputs, the mount table and the device holding the home folder, and visibleVolumes
 * judges them without reading the table itself. Fixed lists of file system types and mount points
 * decide what is hidden, local or external.
 */
#include "platform/volumes/MountedVolumes.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/HomeFolder.h"

namespace corvanta {
namespace {

// These types are hidden wherever they are mounted, even under /run/media, because isHidden tests
// the type before the path.
constexpr std::array<std::string_view, 24> kernelFileSystems = {
    "proc",     "sysfs",      "cgroup",    "cgroup2",  "devtmpfs",  "devpts",   "mqueue",     "debugfs",
    "tracefs",  "securityfs", "pstore",    "bpf",      "configfs",  "fusectl",  "hugetlbfs",  "autofs",
    "binfmt_misc", "efivarfs", "nsfs",     "rpc_pipefs", "selinuxfs", "ramfs",  "nfsd",       "rootfs"};

constexpr std::array<std::string_view, 4> systemFolders = {"/proc", "/sys", "/dev", "/run"};

// Names are compared whole, so each FUSE network type needs its own entry; a FUSE type not listed
// here counts as local.
constexpr std::array<std::string_view, 18> networkFileSystems = {
    "nfs",        "nfs4",         "cifs",         "smb3",           "smbfs",     "ncpfs",
    "afs",        "9p",           "ceph",         "glusterfs",      "lustre",    "davfs",
    "fuse.sshfs", "fuse.rclone",  "fuse.s3fs",    "fuse.davfs2",    "fuse.glusterfs", "fuse.cephfs"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

constexpr std::array<std::string_view, 3> startupMountPoints = {"/", "/boot", "/boot/efi"};

constexpr std::array<std::string_view, 2> memoryFileSystems = {"tmpfs", "overlay"};

bool isFuse(std::string_view type) { return type == "fuse" || type == "fuseblk" || type.starts_with("fuse."); }

// The memory types are refused first, whatever their source says. An "nfs4" mount from
// "server:/export" fails both tests below, while "fuse.sshfs" passes as FUSE although it is a
// network type.
bool isRealFileSystem(const MountEntry& entry) {
    if (contains(memoryFileSystems, entry.fileSystemType)) return false;
    return entry.source.starts_with("/dev/") || isFuse(entry.fileSystemType);
}

std::optional<dev_t> rootDevice(const std::vector<MountEntry>& table) {
    // Read from the end, because a later mount on "/" covers an earlier one and its device is the
    // one in use.
    for (auto entry = table.rbegin(); entry != table.rend(); ++entry)
        if (entry->mountPoint == "/") return entry->device;
    return std::nullopt;
}

bool isHidden(const MountEntry& entry) {
    if (contains(kernelFileSystems, entry.fileSystemType)) return true;
    // Removable disks are mounted under /run/media by the desktop.
    if (paths::hasPathPrefix(entry.mountPoint, "/run/media")) return false;
    return std::any_of(systemFolders.begin(), systemFolders.end(),
                       [&](std::string_view folder) { return paths::hasPathPrefix(entry.mountPoint, folder); });
}

}  // namespace

std::vector<MountedVolume> visibleVolumes(const std::vector<MountEntry>& table, std::optional<dev_t> homeDevice) {
    const auto startupDevice = rootDevice(table);
    std::unordered_map<std::string_view, std::size_t> topmost;
    // A later index overwrites an earlier one: with "/mnt" at 3 and 7, 7 remains. The keys are
    // views into the table's strings, so the table must stay unchanged while the map is used.
    for (std::size_t index = 0; index < table.size(); ++index) topmost[table[index].mountPoint] = index;
    std::vector<MountedVolume> volumes;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const MountEntry& entry = table[index];
        // Hidden mounts take part in the topmost map too, so a volume covered by a hidden mount is
        // not listed.
        if (isHidden(entry) || topmost.at(entry.mountPoint) != index) continue;
        // An absent startup or home device is unequal to every real device, so an unknown one
        // rules nothing out in the isExternal test.
        volumes.push_back(MountedVolume{
            .url = FileURL::directory(paths::standardized(entry.mountPoint)),
            .name = std::nullopt,
            .isBrowsable = entry.root == "/",
            .isLocal = !contains(networkFileSystems, entry.fileSystemType),
            .isReadOnly = entry.isReadOnly,
            .isExternal = isRealFileSystem(entry) && !contains(startupMountPoints, entry.mountPoint) &&
                          entry.device != startupDevice && entry.device != homeDevice,
        });
    }
    return volumes;
}

std::optional<std::vector<MountedVolume>> mountedVolumes() {
    const auto table = readMountTable();
    if (!table) return std::nullopt;
    struct stat home {};
    // A failed stat does not fail the call; the home folder's device is then simply left out of
    // the judgement.
    const bool homeKnown = ::stat(homeFolder().c_str(), &home) == 0;
    return visibleVolumes(*table, homeKnown ? std::optional(home.st_dev) : std::nullopt);
}

}  // namespace corvanta
