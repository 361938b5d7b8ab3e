/*
 * Holds a forked child still right after a chosen system call returns, so that a function of the
 * caller can run in the parent at that moment. The child asks to be traced and stops itself before
 * it runs the body; the parent then steps it with ptrace, runs the function and detaches. The
 * body's text comes back through a pipe, which the parent reads to its end before it reaps the
 * detached child. The child's exit status decides whether that text counts.
 */
#include "tests/helper/PausedChild.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

constexpr int cannotBeTraced = 77;

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
}

int waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

enum class Tracing { paused, endedFirst, unsupported };

// Steps the stopped child from system call to system call until the wanted one has returned, then
// runs `meanwhile` and lets the child go. `endStatus` receives the status of a child that ended first.
Tracing stepUntilAfter(pid_t child, long syscallNumber, const std::function<void()>& meanwhile, int& endStatus) {
    // The first option sets bit 0x80 in the signal number of system call stops, which tells them
    // from a genuine SIGTRAP; the second kills the child if the tracing parent ends.
    if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
        return Tracing::unsupported;
    bool inWantedCall = false;
    long signalToDeliver = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, signalToDeliver) != 0) return Tracing::endedFirst;
        signalToDeliver = 0;
        const int status = waitFor(child);
        if (status < 0 || !WIFSTOPPED(status)) {
            endStatus = status;
            return Tracing::endedFirst;
        }
        // The child stopped for a signal of its own, which goes along with the next step; without
        // that, tracing would swallow it.
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signalToDeliver = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) return Tracing::unsupported;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            // Each entry overwrites the flag, so an exit counts only when the entry seen last was
            // the wanted call.
            inWantedCall = static_cast<long>(info.entry.nr) == syscallNumber;
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && inWantedCall) {
            meanwhile();
            ::ptrace(PTRACE_DETACH, child, nullptr, 0);
            return Tracing::paused;
        }
    }
}

}  // namespace

std::string runPausedAfterSyscall(long syscallNumber, const std::function<std::string()>& body,
                                  const std::function<void()>& meanwhile) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "skip: no pipe";
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    const pid_t child = ::fork();
    if (child < 0) return "skip: cannot fork";
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(cannotBeTraced);
        ::raise(SIGSTOP);
        writeAll(writeEnd.get(), body());
        ::_exit(0);
    }
    // While the parent kept this end open, the read loop below would never see the end of the
    // pipe.
    writeEnd.reset();
    const int stopped = waitFor(child);
    if (stopped < 0 || !WIFSTOPPED(stopped)) {
        waitFor(child);
        return "skip: the child cannot be traced here";
    }
    int status = -1;
    const Tracing tracing = stepUntilAfter(child, syscallNumber, meanwhile, status);
    if (tracing == Tracing::unsupported) {
        ::kill(child, SIGKILL);
        waitFor(child);
        return "skip: system calls cannot be inspected here";
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(readEnd.get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    // A child that ended first was already reaped while stepping, and its status is in place; a
    // second wait would replace it with -1.
    if (tracing == Tracing::paused) status = waitFor(child);
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    if (tracing == Tracing::endedFirst) return "never made the call: " + text;
    return text;
}

}  // namespace corvanta
