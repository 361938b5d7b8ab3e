/*
 * Forks a child that takes the lock and reports over one pipe, then keeps it until the other pipe
 * closes. The constructor waits for that report, and release() closes the pipe before it reaps the
 * child.
 */
#include "testing/LockHolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace corvanta {

LockHolder::LockHolder(const std::string& lockPath) {
    int ready[2];
    int done[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(done, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    const char* path = lockPath.c_str();
    child_ = ::fork();
    if (child_ == 0) {
        // Only system calls from here: the parent may run other threads.
        ::close(ready[0]);
        ::close(done[1]);
        const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Without LOCK_NB the child waits for a lock held elsewhere, and the constructor waits
        // with it.
        const char answer = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char ignored = 0;
        while (::read(done[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    release_ = done[1];
    char answer = 'n';
    // After a failed fork there is nothing to read and the answer stays 'n'. It also stays 'n' if
    // the child dies before answering, as the read then meets end of file.
    while (child_ > 0 && ::read(ready[0], &answer, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    held_ = answer == 'y';
}

LockHolder::~LockHolder() { release(); }

void LockHolder::release() {
    // Closing comes first: the child ends on end of file, so waiting before that would hang.
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (child_ > 0) {
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    child_ = -1;
    held_ = false;
}

}  // namespace corvanta
