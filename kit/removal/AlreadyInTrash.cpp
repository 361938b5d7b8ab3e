/*
 * Splits findings into those still to be moved and those already in a Trash folder, which get a
 * finished operation instead. partition asks liesIn about each finding and calls leftInTrash for
 * the ones that match.
 */
#include "kit/removal/AlreadyInTrash.h"

#include "kit/trash/TrashSafety.h"
#include "platform/foundation/RealPath.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {

bool AlreadyInTrash::liesIn(const FileURL& url, const std::vector<std::string>& trashFolders) {
    if (trashFolders.empty()) return false;
    // The folder as the kernel reaches it: the home may be reached through a link, while the Trash
    // folders are named by their real paths.
    const auto folder = realPath(paths::deletingLastPathComponent(url.path));
    // A folder that cannot be resolved counts as outside the Trash, so partition keeps its finding
    // among those to be moved.
    if (!folder) return false;
    // With /u a link to /data/u, /u/.Trash/a is tested as /data/u/.Trash/a.
    return TrashSafety::isInsideAnyTrash(paths::appendingPathComponent(*folder, url.lastPathComponent()),
                                         trashFolders);
}

TrashOperation AlreadyInTrash::leftInTrash(const FileURL& url) {
    return TrashOperation{.id = makeUuidString(),
                          .originalURL = url,
                          .trashedURL = std::nullopt,
                          .succeeded = false,
                          .errorDescription = sentence,
                          .failureReason = RemovalFailureReason::other};
}

AlreadyInTrash::Partition AlreadyInTrash::partition(std::vector<FileFinding> findings,
                                                    const std::vector<std::string>& trashFolders) {
    Partition partition;
    // The list is taken by value, so its findings can be moved out; each lands in exactly one of
    // the two lists.
    for (FileFinding& finding : findings) {
        if (liesIn(finding.url, trashFolders))
            partition.leftInTrash.push_back(leftInTrash(finding.url));
        else
            partition.elsewhere.push_back(std::move(finding));
    }
    return partition;
}

}  // namespace corvanta
