#include <algorithm>

#include "kit/analysis/AppDiscoveryService.h"
#include "platform/foundation/FileIO.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

bool qualifies(const AppDiscoveryService::VolumeFacts& volume) {
    return volume.isBrowsable && volume.isLocal && !volume.isReadOnly && !volume.isBootableOS &&
           volume.url.path.starts_with("/Volumes/") &&
           text::lowercased(volume.name).find("timemachine") == std::string::npos &&
           !volume.name.starts_with("com.apple.");
}

}  // namespace

std::vector<AppDiscoveryService::VolumeFacts> AppDiscoveryService::mountedVolumeFacts(
    const std::vector<MountedVolume>& volumes) {
    std::vector<VolumeFacts> facts;
    facts.reserve(volumes.size());
    for (const MountedVolume& volume : volumes) {
        facts.push_back(VolumeFacts{
            .url = volume.url,
            .name = volume.name.value_or(volume.url.lastPathComponent()),
            .isBrowsable = volume.isBrowsable,
            .isLocal = volume.isLocal,
            .isReadOnly = volume.isReadOnly,
            .isBootableOS = pathExists(paths::appendingPathComponent(volume.url.path, "System/Library/CoreServices")),
            .hasApplicationsSubfolder = pathExists(paths::appendingPathComponent(volume.url.path, "Applications")),
        });
    }
    return facts;
}

std::vector<AppDiscoveryService::VolumeFacts> AppDiscoveryService::mountedVolumeFacts() {
    return mountedVolumeFacts(mountedVolumes().value_or(std::vector<MountedVolume>{}));
}

std::vector<AppDiscoveryService::VolumeFacts> AppDiscoveryService::qualifyingExternalVolumes(
    const std::vector<VolumeFacts>& volumes) {
    std::vector<VolumeFacts> qualifying;
    std::copy_if(volumes.begin(), volumes.end(), std::back_inserter(qualifying), qualifies);
    return qualifying;
}

std::vector<FileURL> AppDiscoveryService::externalApplicationRoots(const std::vector<VolumeFacts>& volumes) {
    std::vector<FileURL> roots;
    for (const VolumeFacts& volume : qualifyingExternalVolumes(volumes)) {
        roots.push_back(volume.url);
        if (volume.hasApplicationsSubfolder) roots.push_back(volume.url.appending("Applications", true));
    }
    return roots;
}

}  // namespace corvanta
