/*
 * Asks the system through stat and access, without attempting a move, whether the caller could
 * take an item out of its folder.
 */
#include "kit/analysis/RemovalPermission.h"

#include <sys/stat.h>
#include <unistd.h>

namespace corvanta::RemovalPermission {
namespace {

bool isWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

}  // namespace

bool requiresAdministrator(const FileURL& url) {
    struct stat info {};
    if (::stat(url.path.c_str(), &info) != 0) return false;
    // Removing an entry changes its parent folder, so this applies to files too.
    if (!isWritable(paths::deletingLastPathComponent(url.path))) return true;
    if (!S_ISDIR(info.st_mode)) return false;
    return !isWritable(url.path);
}

}  // namespace corvanta::RemovalPermission
