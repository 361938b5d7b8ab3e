/*
 * Supplies the Linux functions that the add-on registration calls through its Environment: volume
 * and file identity queries, a process check, a bundle completeness test and folder watches.
 * Building the environment only stores these functions; nothing is read or watched until the
 * registration calls them. The volume and identity queries return nothing when their system call
 * fails, which leaves the decision to the caller.
 */
#include "app/services/FinderAddOnLinux.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "agents/finder-extension/IntegrationFiles.h"
#include "platform/foundation/BundleReader.h"
#include "platform/foundation/DirectoryChangeWatcher.h"
#include "platform/foundation/FileURL.h"
#include "platform/workspace/ProcessExecutables.h"

namespace corvanta::FinderAddOnLinux {
namespace {

// Owns one watcher per folder, so dropping this object ends them together.
class FolderWatches final : public FinderAddOnRegistration::BundleWatch {
public:
    std::vector<std::unique_ptr<DirectoryChangeWatcher>> watchers;
};

std::unique_ptr<FinderAddOnRegistration::BundleWatch> watchBundle(const std::string& bundlePath,
                                                                 std::function<void()> changed) {
    // Swapping the whole bundle by a rename changes the parent's entries rather than the bundle's
    // own, so the parent is on the list too.
    std::vector<std::string> folders = {paths::deletingLastPathComponent(bundlePath), bundlePath,
                                        bundlePath + "/Contents", bundlePath + "/Contents/MacOS",
                                        bundlePath + "/Contents/PlugIns"};
    if (const auto addOn = FinderAddOnRegistration::addOnPath(bundlePath)) folders.push_back(*addOn + "/Contents/MacOS");
    auto watches = std::make_unique<FolderWatches>();
    for (const std::string& folder : folders) {
        // A folder that cannot be watched is skipped; the watch as a whole fails only when no
        // folder could be watched.
        if (auto watcher = DirectoryChangeWatcher::start(folder, changed, {})) watches->watchers.push_back(std::move(watcher));
    }
    if (watches->watchers.empty()) return nullptr;
    return watches;
}

std::optional<bool> volumeIsReadOnly(const std::string& path) {
    struct statvfs info {};
    // An empty answer differs from false: the registration skips its work only on a definite true.
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    return (info.f_flag & ST_RDONLY) != 0;
}

std::optional<FinderAddOnRegistration::FileID> fileID(const std::string& path) {
    struct stat info {};
    // lstat identifies a link itself, not its target. The device is kept with the inode because
    // inode numbers are unique only within one file system.
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return FinderAddOnRegistration::FileID{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

FinderAddOnRegistration::Processes runningProcesses(const std::vector<std::string>& fileManagers,
                                                    const std::optional<std::string>& addOnExecutable,
                                                    const std::string& procRoot) {
    const uid_t user = ::getuid();
    const auto processes = processExecutables(procRoot);
    FinderAddOnRegistration::Processes found;
    // Both owner and full path must match, so another user's /usr/bin/nautilus does not count.
    found.fileManagerRuns = std::ranges::any_of(processes, [&](const ProcessExecutable& process) {
        return process.owner == user && std::ranges::find(fileManagers, process.path) != fileManagers.end();
    });
    // Without an executable path the add-on counts as absent. The fixed word stands where a
    // process number could be, and shows up after "addon=" in the log summary.
    if (addOnExecutable && IntegrationFiles::installedFor(IntegrationFiles::Folders::current(), *addOnExecutable))
        found.addOn = "installed";
    return found;
}

bool isWholeBundle(const std::string& bundlePath) {
    const auto bundle = BundleReader::read(bundlePath);
    // An Info.plist that parses to an empty dictionary does not count as whole.
    if (!bundle || !bundle->infoDictionary.dictionary() || bundle->infoDictionary.dictionary()->empty()) return false;
    const auto executable = FinderAddOnRegistration::executablePath(bundlePath);
    struct stat info {};
    // stat follows links, unlike fileID, so a link to a regular executable file passes.
    return executable && ::stat(executable->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(executable->c_str(), X_OK) == 0;
}

FinderAddOnRegistration::Environment environment(std::string bundlePath, std::string pluginKitPath,
                                                 std::shared_ptr<const CommandRunning> commands, Logger& logger) {
    // The logger is kept as a plain pointer, so it must outlive whatever uses this environment.
    return {.bundlePath = std::move(bundlePath),
            .pluginKitPath = std::move(pluginKitPath),
            .commands = std::move(commands),
            .logger = &logger,
            .volumeIsReadOnly = &volumeIsReadOnly,
            .runningProcesses =
                [](const std::optional<std::string>& addOnExecutable) {
                    return runningProcesses(fileManagers, addOnExecutable);
                },
            .isWholeBundle = &isWholeBundle,
            .watch = &watchBundle,
            .fileID = &fileID};
}

}  // namespace corvanta::FinderAddOnLinux
