#include "platform/foundation/AbandonedFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

// The file under `name` is abandoned and now locked by this process, and still stands under that name.
bool lockedAbandoned(int folder, const char* name, UniqueFd& fd) {
    // Never blocks on a FIFO, never follows a link.
    fd = UniqueFd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid())
        return false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    // Its writer may have renamed it between the opening and the lock.
    struct stat named {};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

}  // namespace

std::size_t removeAbandonedFiles(const std::string& folder, const std::function<bool(std::string_view)>& isOurs) {
    const UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) return 0;
    const DirStream stream = DirStream::fromFd(UniqueFd(::openat(directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!stream) return 0;
    const auto names = listNames(stream);
    if (!names) return 0;
    std::size_t removed = 0;
    for (std::size_t index = 0; index < names.value().size(); ++index) {
        const std::string_view name = names.value().name(index);
        if (!isOurs(name)) continue;
        UniqueFd fd;
        if (lockedAbandoned(directory.get(), name.data(), fd) && ::unlinkat(directory.get(), name.data(), 0) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace corvanta
