/*
 * Filters the given paths down to a selection by comparing each with the registered folders, and
 * keeps background and main-thread work in one queue. Directories have to be set first, as the
 * selection is empty until then.
 */
#include "agents/finder-extension/CommandLineHost.h"

#include <sys/stat.h>

#include <algorithm>

namespace corvanta {
namespace {

std::optional<dev_t> deviceOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return info.st_dev;
}

}  // namespace

CommandLineHost::CommandLineHost(const std::vector<std::string>& paths, std::string homeFolder,
                                 std::optional<std::vector<FinderVolume>> volumes, Opener opener)
    : home_(std::move(homeFolder)), volumes_(std::move(volumes)), opener_(std::move(opener)) {
    for (const std::string& path : paths) {
        if (!path.empty()) paths_.push_back(FileURL::fromPath(paths::standardized(path)));
    }
}

std::vector<FileURL> CommandLineHost::selectedItemURLs() const {
    if (!directories_) return {};
    std::vector<FileURL> selection;
    for (const FileURL& item : paths_) {
        const auto device = deviceOf(item.path);
        const bool covered = device && std::ranges::any_of(*directories_, [&](const FileURL& folder) {
            // The folder itself is not a match. The device test matters because "/" is a prefix of
            // paths on other disks too.
            return item.path != folder.path && paths::hasPathPrefix(item.path, folder.path) &&
                   deviceOf(folder.path) == device;
        });
        if (covered) selection.push_back(item);
    }
    return selection;
}

void CommandLineHost::runUntilIdle() {
    while (!work_.empty()) {
        // Taken off the queue before it runs, since the work may queue more.
        auto work = std::move(work_.front());
        work_.pop_front();
        work();
    }
}

}  // namespace corvanta
