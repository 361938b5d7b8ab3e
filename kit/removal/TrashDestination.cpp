/*
 * Opens Trash folders and settles free names in them. Opening turns a path into a held descriptor
 * and a real path, or nothing as soon as one check fails. The name chooser asks both the folder
 * and its own list of names given out, since a reserved name need not be on disk yet.
 */
#include "kit/removal/TrashDestination.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/MountIdentity.h"
#include "platform/foundation/TrashCan.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

FileURL homeTrashDirectory() { return FileURL::directory(homeFolder()).appending(".Trash", true); }

std::optional<OpenTrashFolder> openResolvedTrashFolder(const FileURL& trashDirectory, uid_t owner) {
    // A trailing slash would have a final link followed.
    std::string path = trashDirectory.path;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // With O_NOFOLLOW and O_DIRECTORY a final link fails to open. The owner and real path are then
    // taken from the descriptor, so they concern the folder that was opened even if the path is
    // changed meanwhile.
    UniqueFd folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder || ::fstat(folder.get(), &info) != 0 || info.st_uid != owner) return std::nullopt;
    // A folder since removed, or out of this process's root or namespace, gets a name that leads
    // elsewhere or nowhere.
    auto real = pathReachedWithoutLinks(folder.get());
    if (!real) return std::nullopt;
    return OpenTrashFolder{std::move(folder), std::move(*real)};
}

bool itemExists(const FileURL& url) {
    struct stat info {};
    return ::lstat(url.path.c_str(), &info) == 0;
}

TrashNameChooser::TrashNameChooser(FileURL trashDirectory, std::function<bool(const FileURL&)> fileExists)
    : trashDirectory_(std::move(trashDirectory)), fileExists_(std::move(fileExists)) {}

FileURL TrashNameChooser::destinationFor(const std::string& name, bool isDirectory) {
    // If "a.txt" was already given out and "a 2.txt" stands in the folder, n runs through 1 and 2
    // and the result is "a 3.txt".
    for (unsigned long n = 1;; ++n) {
        const std::string candidate = numberedName(name, n);
        if (usedNames_.count(candidate) != 0) continue;
        FileURL destination = trashDirectory_.appending(candidate, isDirectory);
        if (fileExists_(destination)) continue;
        usedNames_.insert(candidate);
        return destination;
    }
}

}  // namespace corvanta
