#include "platform/workspace/ProcessExecutables.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/foundation/DirectoryListing.h"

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

}  // namespace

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
