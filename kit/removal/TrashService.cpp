/*
 * Moves URLs to the Trash in the order given and turns each into one operation, whatever became of
 * it. Items already in a Trash folder are left there; the others go to the mover first and, when
 * it fails, to a relocation under a free name. One name chooser serves the whole call, so two
 * items of the same name are not sent to the same destination.
 */
#include "kit/removal/TrashService.h"

#include "kit/removal/AlreadyInTrash.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

TrashOperation moved(const FileURL& url, std::optional<FileURL> trashedURL) {
    return TrashOperation{.id = makeUuidString(),
                          .originalURL = url,
                          .trashedURL = std::move(trashedURL),
                          .succeeded = true,
                          .errorDescription = std::nullopt,
                          .failureReason = std::nullopt};
}

}  // namespace

std::vector<std::string> TrashService::userTrashFolders() const {
    return trashFolders ? trashFolders() : std::vector<std::string>{};
}

std::vector<TrashOperation> TrashService::moveToTrash(const std::vector<FileURL>& urls,
                                                      const MoveObserver& observer) const {
    std::vector<TrashOperation> operations;
    if (urls.empty()) return operations;
    operations.reserve(urls.size());
    const std::vector<std::string> folders = userTrashFolders();
    TrashNameChooser names(trashDirectory, fileExists);
    for (const FileURL& url : urls) {
        if (AlreadyInTrash::liesIn(url, folders)) {
            operations.push_back(AlreadyInTrash::leftInTrash(url));
        } else {
            if (observer.willMove) observer.willMove(url);
            operations.push_back(moveOne(url, names));
        }
        if (observer.finished) observer.finished(operations.back());
    }
    return operations;
}

TrashOperation TrashService::moveOne(const FileURL& url, TrashNameChooser& names) const {
    auto result = mover->moveToTrash(url);
    // The mover may succeed without knowing where the item went; the operation then has no trashed
    // URL.
    if (result) return moved(url, std::move(result).value());
    // The name stays reserved even if the relocation fails: after a failed "a.txt", a second
    // "a.txt" in the same call is tried as "a 2.txt" at the earliest.
    const FileURL destination = names.destinationFor(url.lastPathComponent(), url.isDirectory);
    // Success needs both a relocation without error and an item seen at the destination.
    if (relocate(url, destination) && fileExists(destination)) return moved(url, destination);
    return TrashOperation{.id = makeUuidString(),
                          .originalURL = url,
                          .trashedURL = std::nullopt,
                          .succeeded = false,
                          .errorDescription = result.error().description,
                          .failureReason = RemovalFailureClassifier::reason(failureContext(url))};
}

}  // namespace corvanta
