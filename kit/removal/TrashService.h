#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/records/TrashOperation.h"
#include "kit/removal/FileManagerTrashMover.h"
#include "kit/removal/RemovalFailureClassifier.h"
#include "kit/removal/TrashDestination.h"
#include "kit/trash/TrashLocator.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/TrashCan.h"

namespace corvanta {

// Moves items to the Trash one by one. An item that already lies in one of the user's Trash folders
// stays where it is (AlreadyInTrash). When the mover fails, the item is moved by hand into
// `trashDirectory` under a free name; when that fails too, the mover's sentence and a reason are
// reported. Every collaborator may be called from any thread.
struct TrashService {
    using FailureContextProvider = std::function<RemovalFailureContext(const FileURL&)>;
    using Relocation = std::function<Result<Done, Errno>(const FileURL& source, const FileURL& destination)>;
    using ExistenceTest = std::function<bool(const FileURL&)>;

    std::shared_ptr<const TrashMoving> mover = std::make_shared<FileManagerTrashMover>();
    FailureContextProvider failureContext = &RemovalFailureClassifier::context;
    Relocation relocate = [](const FileURL& source, const FileURL& destination) {
        return moveItem(source.path, destination.path);
    };
    FileURL trashDirectory = homeTrashDirectory();
    // Does not follow a final symbolic link.
    ExistenceTest fileExists = &itemExists;
    // The user's Trash folders by their real paths; asked once per call that has items.
    std::function<std::vector<std::string>()> trashFolders = &TrashLocator::discoverTrashRoots;

    // Hears of each item just before it moves (an item left in the Trash does not move) and of its
    // operation as soon as it is done with.
    struct MoveObserver {
        std::function<void(const FileURL&)> willMove;
        std::function<void(const TrashOperation&)> finished;
    };

    // What `trashFolders` answers; none when it is not set.
    std::vector<std::string> userTrashFolders() const;

    // One operation per URL, in the same order; never fails as a whole.
    std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls, const MoveObserver& observer = {}) const;

private:
    TrashOperation moveOne(const FileURL& url, TrashNameChooser& names) const;
};

}  // namespace corvanta
