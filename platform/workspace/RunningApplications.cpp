#include "platform/workspace/RunningApplications.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <string_view>

#include "platform/foundation/AppBundleName.h"
#include "platform/foundation/BundleReader.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/workspace/ProcessFiles.h"

namespace corvanta {
namespace {

// A command line longer than this is read only this far; the script path comes early.
constexpr std::size_t maxCommandLineBytes = 64 * 1024;

// "<process>/<file>", for opening a process's file relative to the process folder.
using ProcessFilePath = std::array<char, 32>;
const char* processFilePath(ProcessFilePath& buffer, int process, std::string_view file) {
    char* end = std::to_chars(buffer.data(), buffer.data() + 12, process).ptr;
    *end++ = '/';
    *std::copy(file.begin(), file.end(), end) = '\0';
    return buffer.data();
}

// A process's executable as the kernel names it, read into `buffer`; leaves errno set when the
// link cannot be read.
std::optional<std::string_view> executableLink(int procFd, int process, std::array<char, 4096>& buffer) {
    ProcessFilePath path;
    const ssize_t length = ::readlinkat(procFd, processFilePath(path, process, "exe"), buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (length == 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    return std::string_view(buffer.data(), static_cast<std::size_t>(length));
}

// Whether ".app" appears anywhere, in any case: a path without it lies in no bundle, which most
// executables settle with this alone.
bool mentionsAppExtension(std::string_view path) {
    for (std::size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.', dot + 1)) {
        const std::string_view rest = path.substr(dot + 1, 3);
        if (rest.size() == 3 && (rest[0] | 0x20) == 'a' && (rest[1] | 0x20) == 'p' && (rest[2] | 0x20) == 'p')
            return true;
    }
    return false;
}

std::optional<std::string> bundleOf(std::string_view path) {
    if (!mentionsAppExtension(path)) return std::nullopt;
    return enclosingApplicationBundle(std::string(path));
}

// Programs that run the file their command line names, which is how a script inside a bundle runs:
// shells and language runtimes, by the name of their executable without a version ("python3.11").
bool isInterpreter(std::string_view executable) {
    static constexpr std::string_view names[] = {
        "sh",   "bash", "dash",  "zsh",  "ksh", "mksh",  "fish",  "csh",     "tcsh",  "python", "pypy",
        "perl", "ruby", "node",  "nodejs", "php", "lua", "luajit", "tclsh", "wish", "java",   "osascript",
        "Rscript", "julia", "deno", "bun", "awk", "gawk", "mawk", "expect", "guile", "pwsh"};
    std::string_view name = executable.substr(executable.rfind('/') + 1);
    // A program replaced on disk since it started reads "<path> (deleted)".
    if (const auto deleted = name.find(' '); deleted != std::string_view::npos) name = name.substr(0, deleted);
    while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '.'))
        name.remove_suffix(1);
    return std::ranges::find(names, name) != std::end(names);
}

std::optional<std::string> scriptPath(int procFd, int process) {
    ProcessFilePath path;
    const auto read = processFileEntries(procFd, processFilePath(path, process, "cmdline"), maxCommandLineBytes);
    if (!read) return std::nullopt;
    const std::vector<std::string>& arguments = *read;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument.starts_with("-")) continue;
        if (argument.starts_with("/")) return argument;
        return std::nullopt;
    }
    return std::nullopt;
}

// One look at the executable settles most processes; the command line is read only for an
// interpreter, or when the executable cannot be seen (another user's process).
std::optional<std::string> bundleOfProcess(int procFd, int process) {
    std::array<char, 4096> buffer;
    if (const auto executable = executableLink(procFd, process, buffer)) {
        if (auto bundle = bundleOf(*executable)) return bundle;
        if (!isInterpreter(*executable)) return std::nullopt;
    } else if (errno == ENOENT) {
        // No executable at all: a kernel thread, a zombie or a process gone; none has a command line.
        return std::nullopt;
    }
    if (const auto script = scriptPath(procFd, process)) return bundleOf(*script);
    return std::nullopt;
}

std::vector<RunningApplication> runningProcesses(const std::string& procRoot, bool withIdentifiers) {
    // Each process's files are opened relative to the listed folder, sparing a lookup of it for every one.
    const DirStream procFolder(::opendir(procRoot.c_str()));
    if (!procFolder) return {};
    const auto processes = processNumbers(procFolder);
    if (!processes) return {};
    const int procFd = ::dirfd(procFolder.get());

    std::vector<RunningApplication> applications;
    for (const int process : *processes) {
        const auto bundle = bundleOfProcess(procFd, process);
        if (!bundle) continue;
        std::optional<std::string> identifier;
        if (withIdentifiers)
            if (const auto info = BundleReader::read(*bundle)) identifier = info->bundleIdentifier();
        applications.push_back({process, FileURL::directory(*bundle), std::move(identifier)});
    }
    return applications;
}

}  // namespace

std::optional<std::string> enclosingApplicationBundle(const std::string& path) {
    std::string candidate = paths::standardized(path);
    // Each step drops the last component of the standardised path; the root alone is never a bundle.
    for (std::size_t length = candidate.size(); length > 1; length = std::max<std::size_t>(candidate.rfind('/', length - 1), 1)) {
        if (hasAppExtension(std::string_view(candidate).substr(0, length))) {
            candidate.resize(length);
            return candidate;
        }
    }
    return std::nullopt;
}

std::vector<RunningApplication> runningApplications(const std::string& procRoot) {
    return runningProcesses(procRoot, true);
}

std::vector<RunningApplication> runningApplicationBundles(const std::string& procRoot) {
    return runningProcesses(procRoot, false);
}

}  // namespace corvanta
