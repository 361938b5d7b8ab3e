/*
 * Explains a failed move in two steps: context gathers facts from the disk, and reason maps them
 * to a cause without touching the disk, so its rules can be checked with made-up facts.
 */
#include "kit/removal/RemovalFailureClassifier.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/HomeFolder.h"

namespace corvanta::RemovalFailureClassifier {
namespace {

// Unlike the lstat in context, access follows a symbolic link, so for a link this tells about its
// target.
bool isWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

}  // namespace

RemovalFailureContext context(const FileURL& url) {
    struct stat info {};
    const bool exists = ::lstat(url.path.c_str(), &info) == 0;
    return RemovalFailureContext{
        .itemExists = exists,
        .parentWritable = isWritable(paths::deletingLastPathComponent(url.path)),
        .itemWritable = isWritable(url.path),
        .isDirectory = exists && S_ISDIR(info.st_mode),
        .underProtectedUserLocation = isUnderProtectedUserLocation(url, FileURL::directory(homeFolder())),
    };
}

RemovalFailureReason reason(const RemovalFailureContext& context) {
    if (!context.itemExists) return RemovalFailureReason::itemMissing;
    // Tested before the write permissions, so a protected item is put down to Full Disk Access
    // even when its parent isn't writable.
    if (context.underProtectedUserLocation) return RemovalFailureReason::fullDiskAccess;
    if (!context.parentWritable) return RemovalFailureReason::needsAdministrator;
    // Moving a folder to another parent can need write permission on the folder itself; for a
    // plain file the parent's permission decides.
    if (context.isDirectory && !context.itemWritable) return RemovalFailureReason::needsAdministrator;
    return RemovalFailureReason::other;
}

bool isUnderProtectedUserLocation(const FileURL& item, const FileURL& home) {
    const std::string itemPath = paths::standardized(item.path);
    const std::string homePath = paths::standardized(home.path);
    for (const std::string_view entry : protectedUserLocations) {
        // standardized() also folds the "//" that a home of "/" would give.
        if (paths::hasPathPrefix(itemPath, paths::standardized(homePath + std::string(entry)))) return true;
    }
    return false;
}

}  // namespace corvanta::RemovalFailureClassifier
