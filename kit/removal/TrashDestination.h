#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/FileURL.h"

namespace corvanta {

// The current user's home folder with ".Trash" appended.
FileURL homeTrashDirectory();

// The real path of a Trash folder that `owner` owns: links on the way to it are followed (the home
// may be reached through one), the folder itself is no link, and a walk from "/" that follows no
// link reaches that same folder. Nothing otherwise.
std::optional<std::string> resolvedTrashFolder(const FileURL& trashDirectory, uid_t owner);

// Whether anything stands at the URL's path, without following a final symbolic link: a dangling
// link exists and occupies its name.
bool itemExists(const FileURL& url);

// Settles free names in one Trash folder for one batch: the name itself, then "Stem 2.ext",
// "Stem 3.ext", …, skipping names taken in the folder or already given out by this chooser.
class TrashNameChooser {
public:
    TrashNameChooser(FileURL trashDirectory, std::function<bool(const FileURL&)> fileExists);

    // Reserves the first free name for `name` and returns its URL in the Trash folder.
    FileURL destinationFor(const std::string& name, bool isDirectory);

private:
    FileURL trashDirectory_;
    std::function<bool(const FileURL&)> fileExists_;
    std::set<std::string> usedNames_;
};

}  // namespace corvanta
