#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// The current user's home folder with ".Trash" appended.
FileURL homeTrashDirectory();

// A Trash folder held open (O_PATH), with the real path it had when opened.
struct OpenTrashFolder {
    UniqueFd folder;
    std::string realPath;
};

// The Trash folder that `owner` owns at `trashDirectory`, opened: links on the way to it are followed
// (the home may be reached through one), the folder itself is no link, and a walk from "/" that
// follows no link reaches that same folder by its real path. Nothing otherwise.
std::optional<OpenTrashFolder> openResolvedTrashFolder(const FileURL& trashDirectory, uid_t owner);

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
