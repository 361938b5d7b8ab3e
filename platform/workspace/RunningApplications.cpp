#include "platform/workspace/RunningApplications.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <string_view>

#include "platform/foundation/BundleReader.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/text/UnicodeText.h"
#include "platform/workspace/ProcessFiles.h"

namespace corvanta {
namespace {

// A command line longer than this is read only this far; the script path comes early.
constexpr std::size_t maxCommandLineBytes = 64 * 1024;

// The link's target, read into `buffer`; leaves errno set when the link cannot be read.
std::optional<std::string_view> linkTarget(int folderFd, const std::string& path, std::array<char, 4096>& buffer) {
    const ssize_t length = ::readlinkat(folderFd, path.c_str(), buffer.data(), buffer.size());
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

std::optional<std::string> scriptPath(int procFd, const std::string& process) {
    const auto read = processFileEntries(procFd, process + "/cmdline", maxCommandLineBytes);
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
std::optional<std::string> bundleOfProcess(int procFd, const std::string& process) {
    std::array<char, 4096> buffer;
    if (const auto executable = linkTarget(procFd, process + "/exe", buffer)) {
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
    // Each process's files are opened relative to the root, sparing a lookup of it for every one.
    const UniqueFd procFd(::open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!procFd) return {};
    const auto names = listDirectory(procRoot);
    if (!names) return {};
    std::vector<std::pair<int, std::string>> processes;
    for (const auto& name : names.value()) {
        if (const auto number = processNumber(name)) processes.emplace_back(*number, name);
    }
    std::sort(processes.begin(), processes.end());

    std::vector<RunningApplication> applications;
    for (const auto& [number, name] : processes) {
        const auto bundle = bundleOfProcess(procFd.get(), name);
        if (!bundle) continue;
        std::optional<std::string> identifier;
        if (withIdentifiers)
            if (const auto info = BundleReader::read(*bundle)) identifier = info->bundleIdentifier();
        applications.push_back({number, FileURL::directory(*bundle), std::move(identifier)});
    }
    return applications;
}

}  // namespace

std::optional<std::string> enclosingApplicationBundle(const std::string& path) {
    std::string candidate = paths::standardized(path);
    // Each step drops one component of the standardised path; the root alone is never a bundle.
    for (std::size_t components = paths::pathComponents(candidate).size(); components >= 2; --components) {
        if (text::lowercased(paths::pathExtension(candidate)) == "app") return candidate;
        candidate = paths::deletingLastPathComponent(candidate);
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
