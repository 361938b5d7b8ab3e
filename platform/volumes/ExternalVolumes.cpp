/*
 * Finds where the external volumes fit for use are mounted. The mounted volumes are first turned
 * into plain facts, which is where the disk is consulted, then filtered on those facts alone, and
 * the paths of those left are returned in their original order.
 */
#include "platform/volumes/ExternalVolumes.h"

#include <algorithm>

#include "platform/foundation/FileIO.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// Every condition must hold. The "timemachine" test ignores case and matches anywhere in the name,
// while "com.apple." must open it exactly as written.
bool qualifies(const VolumeFacts& volume) {
    return volume.isBrowsable && volume.isLocal && !volume.isReadOnly && !volume.isBootableOS && volume.isExternal &&
           text::lowercased(volume.name).find("timemachine") == std::string::npos &&
           !volume.name.starts_with("com.apple.");
}

}  // namespace

std::vector<VolumeFacts> volumeFacts(const std::vector<MountedVolume>& volumes) {
    std::vector<VolumeFacts> facts;
    facts.reserve(volumes.size());
    for (const MountedVolume& volume : volumes) {
        // An unnamed volume takes the last component of its mount path, so the name tests always
        // have text to read. A volume counts as a bootable system when it holds the CoreServices
        // folder.
        facts.push_back(VolumeFacts{
            .url = volume.url,
            .name = volume.name.value_or(volume.url.lastPathComponent()),
            .isBrowsable = volume.isBrowsable,
            .isLocal = volume.isLocal,
            .isReadOnly = volume.isReadOnly,
            .isBootableOS = pathExists(paths::appendingPathComponent(volume.url.path, "System/Library/CoreServices")),
            .hasApplicationsSubfolder = pathExists(paths::appendingPathComponent(volume.url.path, "Applications")),
            .isExternal = volume.isExternal,
        });
    }
    return facts;
}

std::vector<VolumeFacts> qualifyingExternalVolumes(const std::vector<VolumeFacts>& volumes) {
    std::vector<VolumeFacts> qualifying;
    std::copy_if(volumes.begin(), volumes.end(), std::back_inserter(qualifying), qualifies);
    return qualifying;
}

std::vector<std::string> externalVolumeMountPoints() {
    std::vector<std::string> mountPoints;
    // A failed listing counts as no volumes, giving an empty result. The filtered list is a
    // temporary owned by this loop, so its paths can be moved out.
    for (auto& volume : qualifyingExternalVolumes(volumeFacts(mountedVolumes().value_or(std::vector<MountedVolume>{}))))
        mountPoints.push_back(std::move(volume.url.path));
    return mountPoints;
}

}  // namespace corvanta
