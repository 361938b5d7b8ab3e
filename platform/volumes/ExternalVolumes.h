#pragma once

#include <string>
#include <vector>

#include "platform/foundation/FileURL.h"
#include "platform/volumes/MountedVolumes.h"

namespace corvanta {

// Facts about one mounted volume.
struct VolumeFacts {
    FileURL url;       // the mount point
    std::string name;  // the mount point's last component when the name is unknown
    bool isBrowsable = false;
    bool isLocal = false;
    bool isReadOnly = true;
    bool isBootableOS = false;  // holds "System/Library/CoreServices"
    bool hasApplicationsSubfolder = false;
    bool isExternal = false;  // see MountedVolume::isExternal

    friend bool operator==(const VolumeFacts&, const VolumeFacts&) = default;
};

// The facts of each given volume, in order (the existence checks ask the disk).
std::vector<VolumeFacts> volumeFacts(const std::vector<MountedVolume>& volumes);

// The volumes that count as external: browsable, local, writable, not a system, external, not a
// Time Machine or system-owned volume. Order is kept.
std::vector<VolumeFacts> qualifyingExternalVolumes(const std::vector<VolumeFacts>& volumes);

// The mount points of the qualifying external volumes mounted now, in mount-table order: the one
// list that says where applications and per-volume Trash folders ("<mount point>/.Trashes/<uid>")
// live, shared by discovery, the Trash locator, the platform Trash and the helper. Empty when the
// mount table cannot be read.
std::vector<std::string> externalVolumeMountPoints();

}  // namespace corvanta
