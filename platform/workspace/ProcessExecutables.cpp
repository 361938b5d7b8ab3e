/*
 * Reads facts about processes from a /proc-like folder. processExecutables walks the folder's
 * numbered entries and joins each number with its folder's owner and the target of its exe link,
 * while the other two calls read one file of a given process. Processes can end at any moment, so
 * a failed step for one of them drops that entry or gives an empty result instead of an error.
 */
#include "platform/workspace/ProcessExecutables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>

#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/workspace/ProcessFiles.h"

namespace corvanta {
namespace {

std::optional<std::string> linkTarget(const std::string& path) {
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink cuts a long target without saying so, and a full buffer may be such a cut. Targets
    // of up to 4095 bytes are therefore accepted, and 4096 is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

constexpr std::size_t maxProcessFileBytes = 256 * 1024;

// A failed read gives the same empty list as a process without entries, so callers cannot tell the
// two apart.
std::vector<std::string> separatedEntries(const std::string& path) {
    return processFileEntries(AT_FDCWD, path, maxProcessFileBytes).value_or(std::vector<std::string>{});
}

}  // namespace

std::vector<std::string> processArguments(int processIdentifier, const std::string& procRoot) {
    return separatedEntries(procRoot + "/" + std::to_string(processIdentifier) + "/cmdline");
}

std::map<std::string, std::string> processEnvironment(int processIdentifier, const std::string& procRoot) {
    std::map<std::string, std::string> environment;
    for (const std::string& entry : separatedEntries(procRoot + "/" + std::to_string(processIdentifier) + "/environ")) {
        const auto equals = entry.find('=');
        // Splits at the first "=", leaving later ones in the value; the first of repeated names is
        // kept.
        if (equals != std::string::npos && equals > 0) environment.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    }
    return environment;
}

std::vector<ProcessExecutable> processExecutables(const std::string& procRoot) {
    const auto names = listDirectory(procRoot);
    if (!names) return {};
    std::vector<ProcessExecutable> processes;
    for (const auto& name : names.value()) {
        const auto number = processNumber(name);
        if (!number) continue;
        const std::string folder = procRoot + "/" + name;
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0) continue;
        auto executable = linkTarget(folder + "/exe");
        // Kernel threads have no readable exe link, so they drop out here.
        if (!executable) continue;
        processes.push_back({*number, info.st_uid, std::move(*executable)});
    }
    // Sorted by number, not by name: 9 comes before 10, though "10" sorts before "9" as text.
    std::sort(processes.begin(), processes.end(),
              [](const auto& a, const auto& b) { return a.processIdentifier < b.processIdentifier; });
    return processes;
}

}  // namespace corvanta
