/*
 * Turns mounted volumes into the ordered list of external folders to search for applications.
 * Facts are gathered from the mounts, narrowed to the external ones, then expanded to paths; the
 * measuring and the judging are delegated to shared platform functions.
 */
#include "kit/analysis/AppDiscoveryService.h"

namespace corvanta {

std::vector<AppDiscoveryService::VolumeFacts> AppDiscoveryService::mountedVolumeFacts(
    const std::vector<MountedVolume>& volumes) {
    return volumeFacts(volumes);
}

std::vector<AppDiscoveryService::VolumeFacts> AppDiscoveryService::mountedVolumeFacts() {
    return mountedVolumeFacts(mountedVolumes().value_or(std::vector<MountedVolume>{}));
}

std::vector<AppDiscoveryService::VolumeFacts> AppDiscoveryService::qualifyingExternalVolumes(
    const std::vector<VolumeFacts>& volumes) {
    return corvanta::qualifyingExternalVolumes(volumes);
}

std::vector<FileURL> AppDiscoveryService::externalApplicationRoots(const std::vector<VolumeFacts>& volumes) {
    std::vector<FileURL> roots;
    // The filter runs here, so callers may pass unfiltered facts. A volume at "/Volumes/Work" with
    // the subfolder gives "/Volumes/Work", then "/Volumes/Work/Applications".
    for (const VolumeFacts& volume : qualifyingExternalVolumes(volumes)) {
        roots.push_back(volume.url);
        if (volume.hasApplicationsSubfolder) roots.push_back(volume.url.appending("Applications", true));
    }
    return roots;
}

}  // namespace corvanta
