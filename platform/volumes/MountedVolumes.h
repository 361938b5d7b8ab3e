#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileURL.h"
#include "platform/volumes/MountTable.h"

namespace corvanta {

// A mounted volume with the resource values the platform's file manager reports for it.
struct MountedVolume {
    FileURL url;                      // the mount point, as a folder
    std::optional<std::string> name;  // the volume's name; unknown here (no labels are read)
    bool isBrowsable = false;         // a whole file system, not a bind mount of one of its folders
    bool isLocal = false;             // not on a network file system
    bool isReadOnly = true;
    // A real file system (on a block device or through FUSE) other than the startup one, the one
    // holding the home folder and the boot partitions: where a Mac mounts under "/Volumes/".
    bool isExternal = false;

    friend bool operator==(const MountedVolume&, const MountedVolume&) = default;
};

// The volumes of a mount table that the desktop shows, in table order: kernel and system-internal
// mounts (proc, sysfs, cgroups, anything under /proc, /sys, /dev and /run) are hidden, and a
// mount point mounted over again is listed once, for its topmost mount. `homeDevice` is the device
// of the file system holding the home folder, when known.
std::vector<MountedVolume> visibleVolumes(const std::vector<MountEntry>& table, std::optional<dev_t> homeDevice);

// The visible volumes of this process's mount table, judged against the current user's home
// folder; absent when the table cannot be read.
std::optional<std::vector<MountedVolume>> mountedVolumes();

}  // namespace corvanta
