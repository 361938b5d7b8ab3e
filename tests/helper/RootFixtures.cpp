/*
 * Builds fixture trees with chosen owners, reads them back, and runs the helper program so that
 * tests can talk to it as an ordinary user. A test first constructs a RunningHelper and checks
 * running(), then lays out files, sends a request with askHelper and turns the reply into
 * comparable lines with describeResults. The builders drop their errors, so ownerOf, exists and
 * entriesOf are how a failed step becomes visible. The socket path is the only link between the
 * helper process and askHelper.
 */
#include "tests/helper/RootFixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Json.h"
#include "platform/xpc/HelperSocketPath.h"
#include "platform/xpc/UnixSocket.h"
#include "platform/xpc/XpcCall.h"
#include "shared/Identifiers.h"
#include "tests/helper/PrivateRoot.h"

namespace corvanta {

// Creates one level only, so the parent must exist. The umask still narrows `mode`, and a folder
// that is already there keeps its mode but changes owner. The uid also serves as the group id.
void makeFolderOwned(const std::string& path, uid_t uid, mode_t mode) {
    ::mkdir(path.c_str(), mode);
    [[maybe_unused]] const int owned = ::lchown(path.c_str(), uid, uid);
}

void makeFileOwned(const std::string& path, uid_t uid, const std::string& content) {
    // The write comes first because lchown needs an existing entry.
    [[maybe_unused]] const auto written = writeFileAtomically(path, content, 0644);
    [[maybe_unused]] const int owned = ::lchown(path.c_str(), uid, uid);
}

void makeBundle(const std::string& path, uid_t uid) {
    makeFolderOwned(path, uid);
    makeFolderOwned(path + "/Contents", uid);
    makeFolderOwned(path + "/Contents/MacOS", uid);
    makeFolderOwned(path + "/Contents/Resources", uid);
    makeFileOwned(path + "/Contents/Info.plist", uid, "<plist/>");
    makeFileOwned(path + "/Contents/MacOS/" + std::filesystem::path(path).stem().string(), uid);
    [[maybe_unused]] const int linked = ::symlink("/etc/passwd", (path + "/Contents/Link").c_str());
    // lchown changes the link itself; chown would follow it and, run as root, hand /etc/passwd to
    // `uid`.
    [[maybe_unused]] const int owned = ::lchown((path + "/Contents/Link").c_str(), uid, uid);
    makeFileOwned(path + "/Contents/Resources/pair-a", uid);
    // Both names share one inode, so the owner given to pair-a holds for pair-b too.
    [[maybe_unused]] const int paired =
        ::link((path + "/Contents/Resources/pair-a").c_str(), (path + "/Contents/Resources/pair-b").c_str());
}

long ownerOf(const std::string& path) {
    struct stat info {};
    // Any lstat failure gives -1, not only a missing entry.
    if (::lstat(path.c_str(), &info) != 0) return -1;
    return static_cast<long>(info.st_uid);
}

// Root's uid is 0, hence the >= comparison. A dangling symbolic link counts as existing, because
// its target is not looked at.
bool exists(const std::string& path) { return ownerOf(path) >= 0; }

std::vector<std::string> entriesOf(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code passed in, a folder that can't be opened gives an empty list, the same
    // as an empty folder.
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string askHelper(uid_t uid, gid_t gid, const XpcRequest& request, std::chrono::milliseconds wait) {
    return runAs(uid, gid, [&]() -> std::string {
        // The deadline is computed inside the callback, so time spent before it runs does not
        // shorten the wait.
        const auto answer = callXpcService(helperSocketPath, request, std::chrono::steady_clock::now() + wait);
        if (answer) return answer.value();
        if (answer.error().kind == TransportError::Kind::closedWithoutReply) return "closed";
        return answer.error().description();
    });
}

std::vector<std::string> describeResults(const std::string& body) {
    const auto results = decodeJson<std::vector<CVMoveResult>>(body);
    // Transport outcomes from askHelper can be passed straight in: "closed" becomes the single
    // line "not results: closed".
    if (!results) return {"not results: " + body};
    std::vector<std::string> lines;
    for (const auto& result : results.value()) {
        // A success without a trashed path reads "(deleted)", so removal and a move to the Trash
        // stay distinguishable.
        const std::string outcome = result.succeeded ? result.trashedPath.value_or("(deleted)")
                                                     : result.errorMessage.value_or("(no message)");
        lines.push_back(result.sourcePath + " -> " + outcome);
    }
    return lines;
}

RunningHelper::RunningHelper() {
    ::mkdir("/run/corvanta", 0755);
    ::unlink(helperSocketPath);
    // Listening starts before the fork, so a request sent right after construction queues on the
    // socket even if the child is not ready yet. Mode 0666 lets users other than root connect.
    auto listening = listenOnUnixSocket(helperSocketPath, 0666);
    // pid_ stays -1 here, which makes running() false.
    if (!listening) return;
    pid_ = ::fork();
    // The parent leaves here, also when fork failed with -1. The child must never return into the
    // test program, so each path below ends in execv or _exit. running() therefore shows that the
    // fork worked, not that the helper is still alive.
    if (pid_ != 0) return;
    // The child: descriptor 3 and the two variables, as the service manager passes them.
    if (::dup2(listening.value().get(), 3) != 3) ::_exit(120);
    ::setenv("LISTEN_FDS", "1", 1);
    ::setenv("LISTEN_PID", std::to_string(::getpid()).c_str(), 1);
    // execv keeps the process id, so the LISTEN_PID set above still matches in the helper. The
    // array must end with a null pointer.
    char* const argv[] = {const_cast<char*>(privateHelperExecutable),
                          const_cast<char*>(cvHelperTrustedClientOption.data()),
                          const_cast<char*>(CORVANTA_TRUSTED_CLIENT_EXECUTABLE), nullptr};
    ::execv(privateHelperExecutable, argv);
    ::_exit(121);
}

RunningHelper::~RunningHelper() {
    // Without this guard, kill with -1 would signal every process that root may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Waits until the child is gone and reaps it; an interrupted wait is retried, and any other
    // error ends the loop.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace corvanta
