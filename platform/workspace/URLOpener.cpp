/*
 * Looks up xdg-open on the search path and runs it with a URL as its single argument, either
 * started and left alone or watched for a limited time. Both forms resolve the program to an
 * absolute path first, so a missing opener is reported before any process is started. The waiting
 * form starts the child, watches it through a pidfd, and calls waitpid only once the child is
 * known to have ended, so that collecting the status does not outlast the timeout.
 */
#include "platform/workspace/URLOpener.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/DetachedProcess.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

constexpr const char* fallbackSearchPath = "/usr/local/bin:/usr/bin:/bin";

std::optional<std::string> desktopOpener() {
    const char* searchPath = std::getenv("PATH");
    // The fallback serves only an unset PATH. One that is set but empty is searched as it stands,
    // and nothing is found.
    return findProgramOnPath("xdg-open", searchPath ? searchPath : fallbackSearchPath);
}

enum class Ending { exited, stillRunning, unknown };

// Whether `child` ended before the deadline; a pidfd lets the wait have a deadline without signals.
Ending waitForEnd(pid_t child, std::chrono::milliseconds timeout) {
    // A pidfd becomes readable when the process ends but does not reap it, so the exit status is
    // still there for waitpid.
    UniqueFd process(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    if (!process) return Ending::unknown;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Recomputed on each turn, so that a wait interrupted by a signal goes on with only the
        // time left. Rounding up keeps 0.4 ms from becoming a zero wait, and the clamp below keeps
        // a passed deadline from becoming a negative timeout, which poll takes as endless.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{process.get(), POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (ready > 0) return Ending::exited;
        if (ready == 0) return Ending::stillRunning;
        if (errno != EINTR) return Ending::unknown;
    }
}

}  // namespace

std::optional<std::string> findProgramOnPath(std::string_view program, std::string_view searchPath) {
    // A name with a slash is already a path, and an empty one would name the folder itself.
    if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
    while (true) {
        const auto colon = searchPath.find(':');
        // Without a further colon this takes the whole rest, so the last entry needs no case of
        // its own. "/usr/bin::bin" yields "/usr/bin", "" and "bin", and only the first is tried.
        const std::string_view folder = searchPath.substr(0, colon);
        if (folder.starts_with("/")) {
            const std::string candidate = std::string(folder) + "/" + std::string(program);
            struct stat info {};
            // The execute bit of a folder means that it may be searched, so access alone would
            // accept a folder of that name.
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        searchPath.remove_prefix(colon + 1);
    }
}

Result<Done, Errno> openURLWithDesktop(const std::string& url) {
    const auto opener = desktopOpener();
    if (!opener) return fail(Errno{ENOENT});
    return startDetached({*opener, url});
}

Result<Done, std::string> openURLWithDesktopWaiting(const std::string& url, std::chrono::milliseconds timeout) {
    const auto opener = desktopOpener();
    if (!opener) return fail(std::string("xdg-open was not found."));
    const auto started = startQuietlyInOwnSession({*opener, url});
    if (!started) return fail("xdg-open could not start: " + std::string(std::strerror(started.error().code)) + ".");
    const pid_t child = started.value();
    switch (waitForEnd(child, timeout)) {
        case Ending::stillRunning: return Done{};
        case Ending::unknown: return fail(std::string("xdg-open could not be waited for."));
        case Ending::exited: break;
    }
    int status = 0;
    // The child has already ended, so this returns its status at once; only an interrupting signal
    // makes it repeat.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return fail(std::string("xdg-open could not be waited for."));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Done{};
    if (WIFEXITED(status)) return fail("xdg-open ended with status " + std::to_string(WEXITSTATUS(status)) + ".");
    return fail("xdg-open ended by signal " + std::to_string(WTERMSIG(status)) + ".");
}

}  // namespace corvanta
