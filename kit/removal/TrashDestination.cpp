#include "kit/removal/TrashDestination.h"

#include <sys/stat.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/TrashCan.h"

namespace corvanta {

FileURL homeTrashDirectory() { return FileURL::directory(homeFolder()).appending(".Trash", true); }

bool itemExists(const FileURL& url) {
    struct stat info {};
    return ::lstat(url.path.c_str(), &info) == 0;
}

TrashNameChooser::TrashNameChooser(FileURL trashDirectory, std::function<bool(const FileURL&)> fileExists)
    : trashDirectory_(std::move(trashDirectory)), fileExists_(std::move(fileExists)) {}

FileURL TrashNameChooser::destinationFor(const std::string& name, bool isDirectory) {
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
