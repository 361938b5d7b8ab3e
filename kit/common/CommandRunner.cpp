#include "kit/common/CommandRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "kit/common/TextTrimming.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/security/ByteView.h"

extern char** environ;

namespace corvanta {
namespace {

// The file actions of one spawn, destroyed when dropped.
class SpawnActions {
public:
    SpawnActions() { valid_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (valid_) ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    bool valid() const { return valid_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool valid_ = false;
};

// A started child, always waited for: explicitly, or when dropped on an early return.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    Child& operator=(Child&&) = delete;
    Child(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) (void)wait();
    }

    pid_t pid() const { return pid_; }

    // The exit status, or the number of the signal that ended the child.
    std::int32_t wait() {
        int status = 0;
        pid_t waited = -1;
        do {
            waited = ::waitpid(pid_, &status, 0);
        } while (waited < 0 && errno == EINTR);
        pid_ = -1;
        if (waited < 0) return -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return WTERMSIG(status);
        return -1;
    }

private:
    pid_t pid_ = -1;
};

struct Started {
    Child child;
    UniqueFd output;
};

enum class ErrorStream { discarded, merged };

// Standard input is `input` when given, else /dev/null.
Result<Started, int> start(const std::string& path, const std::vector<std::string>& arguments, ErrorStream errors,
                           int input = -1) {
    // A tool that is not there fails as its spawn would, without starting a process to find out
    // (the macOS tools are absent here, and an analysis asks for one every time).
    if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return fail(ENOENT);
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) return fail(errno);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);

    SpawnActions actions;
    if (!actions.valid()) return fail(ENOMEM);
    // A tool that asks a question must find no one to answer, never wait for its caller's input.
    int error = input >= 0 ? ::posix_spawn_file_actions_adddup2(actions.get(), input, STDIN_FILENO)
                           : ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (error == 0) error = ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO);
    if (error == 0) {
        error = errors == ErrorStream::merged
                    ? ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDERR_FILENO)
                    : ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (error != 0) return fail(error);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    error = ::posix_spawn(&pid, path.c_str(), actions.get(), nullptr, argv.data(), environ);
    if (error != 0) return fail(error);
    // Our write end closes on return, so the reader sees end of file once the child's copies close.
    return Started{Child(pid), std::move(readEnd)};
}

}  // namespace

std::string CommandRunner::readToEOF(int fd) {
    std::string bytes;
    std::string buffer(65536, '\0');
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count > 0) {
            bytes.append(buffer.data(), static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            return bytes;
        }
    }
}

std::optional<std::string> CommandRunner::run(const std::string& path, const std::vector<std::string>& arguments) const {
    auto started = start(path, arguments, ErrorStream::discarded);
    if (!started) return std::nullopt;
    std::string output = readToEOF(started.value().output.get());
    if (started.value().child.wait() != 0 || !isValidUtf8(output)) return std::nullopt;
    return output;
}

std::optional<std::string> CommandRunner::standardOutput(const std::string& path,
                                                        const std::vector<std::string>& arguments) const {
    auto started = start(path, arguments, ErrorStream::discarded);
    if (!started) return std::nullopt;
    std::string output = readToEOF(started.value().output.get());
    (void)started.value().child.wait();
    if (!isValidUtf8(output)) return std::nullopt;
    return output;
}

namespace {

CommandResult notStarted(const std::string& path, int error) {
    return {-1, "The tool at " + path + " could not be started: " + std::strerror(error) + "."};
}

CommandResult finished(Started& started) {
    std::string output = CommandRunner::readToEOF(started.output.get());
    const std::int32_t status = started.child.wait();
    return {status, isValidUtf8(output) ? trimmingWhitespaceAndNewlines(output) : std::string()};
}

// Waits for one line on standard input, then becomes the tool ($0 with its arguments); at end of
// input it ends without running it. The tool reads end of file from the same input afterwards.
constexpr const char* heldStartShell = "read -r go || exit 125; exec \"$0\" \"$@\"";

}  // namespace

CommandResult CommandRunner::runWithStatus(const std::string& path, const std::vector<std::string>& arguments) const {
    auto started = start(path, arguments, ErrorStream::merged);
    if (!started) return notStarted(path, started.error());
    return finished(started.value());
}

CommandResult CommandRunner::runWithStatusReporting(const std::string& path, const std::vector<std::string>& arguments,
                                                    const std::function<void(pid_t)>& reportStart) const {
    if (!reportStart) return runWithStatus(path, arguments);
    if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return notStarted(path, ENOENT);
    // A socket, not a pipe: word sent to a shell that has died already must not raise SIGPIPE here.
    std::array<int, 2> gate{-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gate.data()) != 0) return notStarted(path, errno);
    UniqueFd gateRead(gate[0]);
    UniqueFd gateWrite(gate[1]);
    std::vector<std::string> shellArguments{"-c", heldStartShell, path};
    shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
    auto started = start("/bin/sh", shellArguments, ErrorStream::merged, gateRead.get());
    if (!started) return notStarted(path, started.error());
    gateRead.reset();
    reportStart(started.value().child.pid());
    (void)::send(gateWrite.get(), "\n", 1, MSG_NOSIGNAL);
    gateWrite.reset();
    return finished(started.value());
}

}  // namespace corvanta
