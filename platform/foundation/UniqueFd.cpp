/*
 * Moves and closes the owned descriptors and directory streams, leaving the source of a move empty
 * so that each handle is closed once.
 */
#include "platform/foundation/UniqueFd.h"

#include <unistd.h>

namespace corvanta {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

UniqueFd::~UniqueFd() { reset(); }

// Closes the old descriptor first, so the caller must not pass the one already held.
void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

DirStream DirStream::fromFd(UniqueFd fd) {
    DIR* dir = ::fdopendir(fd.get());
    if (dir == nullptr) return DirStream();
    // fdopendir now owns the descriptor; without the release it would be closed twice.
    fd.release();
    return DirStream(dir);
}

DirStream& DirStream::operator=(DirStream&& other) noexcept {
    if (this != &other) {
        if (dir_ != nullptr) ::closedir(dir_);
        dir_ = std::exchange(other.dir_, nullptr);
    }
    return *this;
}

DirStream::~DirStream() {
    if (dir_ != nullptr) ::closedir(dir_);
}

}  // namespace corvanta
