/*
 * Starts programs with the display variables they need, taking missing ones from the user's
 * service manager. openURLInSession finds the opener and passes it to startDetachedInSession,
 * which compares this process's environment with the manager's through additions and launches with
 * the difference. The manager's environment comes in as a callback, so that it is asked for only
 * when this process has no display of its own. userManagerEnvironment can serve as that callback's
 * source: it runs systemctl through outputOf and parses what it prints.
 */
#include "platform/workspace/DesktopSession.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/foundation/DetachedProcess.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/workspace/URLOpener.h"

extern char** environ;

namespace corvanta::DesktopSession {
namespace {

constexpr std::size_t maxShownBytes = 256 * 1024;
constexpr std::string_view defaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

// A variable set to an empty string counts as missing, for this process and for the manager alike.
bool hasValue(const Environment& environment, const std::string& name) {
    const auto found = environment.find(name);
    return found != environment.end() && !found->second.empty();
}

bool hasDisplay(const Environment& environment) {
    return hasValue(environment, "DISPLAY") || hasValue(environment, "WAYLAND_DISPLAY");
}

// The value of a $'…' quoted word, as systemd writes it; absent for escapes it does not write.
std::optional<std::string> unquoted(std::string_view quoted) {
    if (!quoted.starts_with("$'")) return std::string(quoted);
    // The size test refuses "$'" alone, whose single quote would otherwise serve as both the
    // opening and the closing one. The shortest valid form is "$''", an empty value.
    if (quoted.size() < 3 || !quoted.ends_with('\'')) return std::nullopt;
    // Drops the two opening characters and the closing quote: "$'a b'" has 6 characters, and the 3
    // from position 2 are "a b".
    quoted = quoted.substr(2, quoted.size() - 3);
    std::string value;
    for (std::size_t index = 0; index < quoted.size(); ++index) {
        if (quoted[index] != '\\') {
            value += quoted[index];
            continue;
        }
        // A backslash at the very end means that the final quote was itself escaped, so the word
        // was never closed.
        if (++index == quoted.size()) return std::nullopt;
        switch (quoted[index]) {
            case '\\': value += '\\'; break;
            case '\'': value += '\''; break;
            case '"': value += '"'; break;
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            default: return std::nullopt;
        }
    }
    return value;
}

// Standard output of a short command, read to its end (at most maxShownBytes); nothing when it
// cannot be started.
std::optional<std::string> outputOf(const std::vector<std::string>& argv) {
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the started program; it gets only the copy made as
    // its standard output.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
    UniqueFd readEnd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // These pointers borrow the strings in argv, which must stay unchanged until the spawn
    // returns. argv must hold at least the program's path.
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, arguments.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before reading, or the read loop would never
    // see the end of the output.
    writeEnd = UniqueFd();
    if (error != 0) return std::nullopt;
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output past the cap is still read but thrown away, so the program does not block on a
        // full pipe. The last append can overshoot the cap by up to 4095 bytes, which the resize
        // below trims.
        if (output.size() < maxShownBytes) output.append(buffer, static_cast<std::size_t>(n));
    }
    // Closed before the wait: after a failed read, a program still writing gets a broken pipe
    // instead of blocking while this process waits for it.
    readEnd = UniqueFd();
    // A program that ignores SIGCHLD has its children reaped for it; then there is nothing to wait for.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (output.size() > maxShownBytes) output.resize(maxShownBytes);
    return output;
}

}  // namespace

const std::vector<std::string>& variableNames() {
    static const std::vector<std::string> names = {"DISPLAY",          "WAYLAND_DISPLAY",     "XAUTHORITY",
                                                   "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS"};
    return names;
}

Environment parseShownEnvironment(std::string_view output) {
    Environment environment;
    while (!output.empty()) {
        // For a last line without a newline, find gives npos and min turns it into the remaining
        // length.
        const std::size_t end = std::min(output.find('\n'), output.size());
        const std::string_view line = output.substr(0, end);
        output.remove_prefix(std::min(end + 1, output.size()));
        const std::size_t equals = line.find('=');
        if (equals == 0 || equals == std::string_view::npos) continue;
        // Only the first "=" separates, so "A=b=c" gives "A" the value "b=c". When a name repeats,
        // the last readable line wins.
        if (auto value = unquoted(line.substr(equals + 1))) environment[std::string(line.substr(0, equals))] = std::move(*value);
    }
    return environment;
}

std::optional<Environment> additions(const Environment& own, const Environment& manager) {
    // An empty map means that nothing needs adding, while an absent one means that no display is
    // known. With a display of its own, a process gets none of the manager's other variables
    // either.
    if (hasDisplay(own)) return Environment{};
    if (!hasDisplay(manager)) return std::nullopt;
    Environment added;
    for (const std::string& name : variableNames()) {
        // What this process already has is kept: with XDG_SESSION_TYPE empty here and "x11" in the
        // manager, "x11" is added, but a value of "wayland" here would stay.
        if (!hasValue(own, name) && hasValue(manager, name)) added[name] = manager.at(name);
    }
    return added;
}

Environment userManagerEnvironment(std::string_view searchPath) {
    const std::string systemctl = findProgramOnPath("systemctl", searchPath).value_or("/bin/systemctl");
    const auto output = outputOf({systemctl, "--user", "show-environment"});
    return output ? parseShownEnvironment(*output) : Environment{};
}

Environment currentEnvironment() {
    Environment environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable = *entry;
        const std::size_t equals = variable.find('=');
        // Entries without a name or without "=" are passed over. emplace keeps the first of
        // repeated names.
        if (equals != 0 && equals != std::string_view::npos)
            environment.emplace(variable.substr(0, equals), variable.substr(equals + 1));
    }
    return environment;
}

Result<Done, Errno> startDetachedInSession(const std::vector<std::string>& argv,
                                          const std::function<Environment()>& managerEnvironment) {
    const Environment own = currentEnvironment();
    // additions makes the same display test, but its arguments are evaluated first; testing here
    // avoids calling managerEnvironment when it is not needed.
    const auto added = hasDisplay(own) ? std::optional<Environment>(Environment{}) : additions(own, managerEnvironment());
    if (!added) return fail(Errno{ENXIO});
    return startDetached(argv, *added);
}

Result<Done, Errno> openURLInSession(const std::string& url, const std::function<Environment()>& managerEnvironment) {
    const char* searchPath = std::getenv("PATH");
    // An unset PATH falls back to the default folders, while one that is set but empty is used as
    // it is. Without an opener the call fails with ENOENT before any environment is looked at.
    const auto opener = findProgramOnPath("xdg-open", searchPath ? std::string_view(searchPath) : defaultSearchPath);
    if (!opener) return fail(Errno{ENOENT});
    return startDetachedInSession({*opener, url}, managerEnvironment);
}

}  // namespace corvanta::DesktopSession
