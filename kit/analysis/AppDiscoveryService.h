#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/records/InstalledApplication.h"
#include "platform/foundation/FileURL.h"
#include "platform/volumes/ExternalVolumes.h"

namespace corvanta {

// Finds the installed applications, and decides which mounted volumes count as external places
// where applications and Trash folders live. Reads only; unreadable entries are skipped.
class AppDiscoveryService {
public:
    // Facts about one mounted volume; the platform's, so the platform Trash judges volumes alike.
    using VolumeFacts = corvanta::VolumeFacts;

    // Searches "/Applications", ~/Applications, "/System/Applications" and the external volumes
    // mounted when `discover` runs.
    AppDiscoveryService() = default;
    // Searches exactly these roots, in this order.
    explicit AppDiscoveryService(std::vector<FileURL> roots) : roots_(std::move(roots)) {}

    // Also lists this bundle, once, wherever it lies: the running application's own, which a
    // package install puts outside the searched roots; unlisted, its own files would read as
    // leftovers of an application that is not installed.
    AppDiscoveryService& includingOwnBundle(std::string path) {
        ownBundlePath_ = std::move(path);
        return *this;
    }

    // Bundles up to three levels below each root, never inside another bundle, each listed once,
    // sorted by name in the user's locale ignoring case (stable). Blocks its caller.
    std::vector<InstalledApplication> discover() const;

    // Describes one bundle; never fails (what cannot be read is absent or falls back to the file name).
    static InstalledApplication makeApplication(const FileURL& url);

    // The facts of each given volume, in order (the existence checks ask the disk).
    static std::vector<VolumeFacts> mountedVolumeFacts(const std::vector<MountedVolume>& volumes);
    // The facts of every mounted volume that is not hidden; empty when the mounts cannot be read.
    static std::vector<VolumeFacts> mountedVolumeFacts();
    // The volumes that count as external (see corvanta::qualifyingExternalVolumes). Order is kept.
    static std::vector<VolumeFacts> qualifyingExternalVolumes(const std::vector<VolumeFacts>& volumes);
    // For each qualifying volume: its top level, then its "Applications" folder when it has one.
    static std::vector<FileURL> externalApplicationRoots(const std::vector<VolumeFacts>& volumes);

private:
    std::vector<FileURL> searchRoots() const;

    std::optional<std::vector<FileURL>> roots_;
    std::optional<std::string> ownBundlePath_;
};

}  // namespace corvanta
