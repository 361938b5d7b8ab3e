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

namespace corvanta {
namespace {

std::optional<int> processNumber(const std::string& name) {
    int value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (error != std::errc{} || end != name.data() + name.size() || value <= 0) return std::nullopt;
    return value;
}

std::optional<std::string> linkTarget(const std::string& path) {
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

constexpr std::size_t maxProcessFileBytes = 256 * 1024;

// The NUL-separated entries of a process file; a last entry cut off by the size cap is dropped.
std::vector<std::string> separatedEntries(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return {};
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < maxProcessFileBytes) {
        const ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, maxProcessFileBytes - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (bytes.size() == maxProcessFileBytes) bytes.erase(bytes.rfind('\0') + 1);
    std::vector<std::string> entries;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        entries.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

}  // namespace

std::vector<std::string> processArguments(int processIdentifier, const std::string& procRoot) {
    return separatedEntries(procRoot + "/" + std::to_string(processIdentifier) + "/cmdline");
}

std::map<std::string, std::string> processEnvironment(int processIdentifier, const std::string& procRoot) {
    std::map<std::string, std::string> environment;
    for (const std::string& entry : separatedEntries(procRoot + "/" + std::to_string(processIdentifier) + "/environ")) {
        const auto equals = entry.find('=');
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
        if (!executable) continue;
        processes.push_back({*number, info.st_uid, std::move(*executable)});
    }
    std::sort(processes.begin(), processes.end(),
              [](const auto& a, const auto& b) { return a.processIdentifier < b.processIdentifier; });
    return processes;
}

}  // namespace corvanta
