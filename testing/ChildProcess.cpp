/*
 * Runs test bodies in forked children and hands back their result as an exit status.
 */
#include "testing/ChildProcess.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace corvanta {

int runInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    // _exit skips the exit handlers and stream buffers inherited from the parent. Only the low 8
    // bits of the result survive.
    if (child == 0) ::_exit(body());
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runInPrivateMountNamespace(const std::function<int()>& body) {
    return runInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return childCannotSetUp;
        // Without this, mounts could propagate back through shared mount points.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return childCannotSetUp;
        return body();
    });
}

bool dropPrivilegesTo(uid_t uid, gid_t gid) {
    // The user id goes last, since changing groups needs the privilege it gives up.
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 && ::geteuid() == uid;
}

}  // namespace corvanta
