/*
 * Hands an item to the platform's move to the Trash with a fixed home folder and user id, and
 * turns a failure into a sentence for the user. Nothing is retried here.
 */
#include "kit/removal/FileManagerTrashMover.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/TrashCan.h"

namespace corvanta {
namespace {

std::string errorText(int code) {
    char buffer[256];
    // This relies on the GNU strerror_r, which returns the text and may leave the buffer unused.
    // The returned string is a copy, so it outlives the buffer.
    return ::strerror_r(code, buffer, sizeof buffer);
}

std::string failureSentence(const std::string& name, const TrashFailure& failure) {
    const std::string start = "The item \"" + name + "\" could not be moved to the Trash";
    // Tested before the error code, whose own sentence would hide whose Trash it is.
    if (failure.volumeTrashOfAnotherUser) return start + " because its volume's Trash belongs to another user.";
    const int code = failure.code;
    switch (code) {
        case ENOENT:
        // ENOTDIR means that something along the path is no longer a folder, so the item is gone
        // as well.
        case ENOTDIR:
            return start + " because it no longer exists.";
        case EACCES:
        case EPERM:
            return start + " because you don't have permission to access it.";
        case EROFS:
            return start + " because its volume is read-only.";
        case EXDEV:
            return start + " because its volume has no Trash.";
        case EBUSY:
        case ETXTBSY:
            return start + " because it is in use.";
        default:
            return start + ": " + errorText(code) + ".";
    }
}

}  // namespace

FileManagerTrashMover::FileManagerTrashMover() : FileManagerTrashMover(homeFolder(), ::getuid()) {}

FileManagerTrashMover::FileManagerTrashMover(std::string homeFolder, uid_t uid)
    : homeFolder_(std::move(homeFolder)), uid_(uid) {}

Result<std::optional<FileURL>, TrashMoveError> FileManagerTrashMover::moveToTrash(const FileURL& url) const {
    auto moved = moveItemToTrash(url.path, homeFolder_, uid_);
    if (!moved) return fail(TrashMoveError{failureSentence(url.lastPathComponent(), moved.error())});
    // The move yields only a path, so whether it is a folder is carried over from the original
    // URL.
    return std::optional<FileURL>(FileURL{std::move(moved).value(), url.isDirectory});
}

}  // namespace corvanta
