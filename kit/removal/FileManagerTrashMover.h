#pragma once

#include <sys/types.h>

#include <string>

#include "kit/removal/TrashMoving.h"

namespace corvanta {

// The platform's move to the Trash: into the home folder's .Trash on the home volume, else into
// the .Trashes/<uid> of the external volume holding the item, under a free name; never replaces
// anything in the Trash. An item on any other file system has no Trash and stays where it is.
class FileManagerTrashMover final : public TrashMoving {
public:
    // The current user's home folder and real user id.
    FileManagerTrashMover();
    FileManagerTrashMover(std::string homeFolder, uid_t uid);

    Result<std::optional<FileURL>, TrashMoveError> moveToTrash(const FileURL& url) const override;

private:
    std::string homeFolder_;
    uid_t uid_;
};

}  // namespace corvanta
