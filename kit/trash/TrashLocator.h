#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// Finds the current user's Trash folders: the home Trash and the per-user Trash of each qualifying
// external volume.
struct TrashLocator {
    struct Root {
        std::string path;        // real path of the Trash folder
        std::string volumeRoot;  // "/" for the home Trash, else the volume's mount point
        bool isHome = false;

        friend bool operator==(const Root&, const Root&) = default;
    };

    // The home Trash first, then one root per qualifying external volume in volume-list order;
    // without the home Trash when it does not exist yet (see homeTrashAbsent); empty when it
    // cannot be read, does not resolve or is not a real folder.
    static std::vector<Root> discoverRoots();
    // The same from explicit facts: the home folder, the mount points of the qualifying external volumes
    // and the user id whose ".Trashes/<uid>" folders count.
    static std::vector<Root> discoverRoots(const std::string& homeFolder,
                                           const std::vector<std::string>& externalMountPoints, uid_t uid);
    static std::vector<std::string> discoverTrashRoots();
    // The mount points of the mounted volumes that count as external, in volume-list order.
    static std::vector<std::string> externalVolumeMountPoints();
    // Whether the home folder holds no ".Trash" at all, as on a fresh home before the first move.
    static bool homeTrashAbsent(const std::string& homeFolder);
    // realpath(3) of the path; absent when it does not resolve.
    static std::optional<std::string> resolvedRealPath(const std::string& path);
    // The first root, in list order, that contains the path under TrashSafety's rule.
    static std::optional<Root> root(const std::string& path, const std::vector<Root>& roots);
};

}  // namespace corvanta
