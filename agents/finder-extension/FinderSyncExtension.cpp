/*
 * Computes the folders to register in two stages: a base set on the calling thread, then a fuller
 * set that adds folders listed in the background and is applied back on the main thread. Changes
 * seen by the root watchers come back into the same refresh after a delay. Two counters let late
 * results and superseded timers be recognised and dropped. The menu and the hand-off read the
 * host's selection afresh and share one test for applications.
 */
#include "agents/finder-extension/FinderSyncExtension.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "platform/foundation/DirectoryListing.h"
#include "shared/HandoffLink.h"

namespace corvanta {
namespace {

constexpr const char* menuTitle = "Uninstall with Corvanta";

std::string lowercasedASCII(std::string text) {
    std::ranges::transform(text, text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

bool isApplication(const FileURL& url) { return lowercasedASCII(url.pathExtension()) == "app"; }

// Folders the file manager shows as single documents.
bool isPackageName(const std::string& name) {
    static const std::set<std::string> packageExtensions = {
        "app", "appex", "bundle", "framework", "plugin", "kext", "pkg", "mpkg", "xpc", "prefpane",
        "qlgenerator", "saver", "mdimporter", "photoslibrary", "xcodeproj", "xcworkspace", "playground", "rtfd"};
    return packageExtensions.contains(lowercasedASCII(paths::pathExtension(name)));
}

}  // namespace

FinderSyncExtension::FinderSyncExtension(FinderSyncHost& host)
    : host_(host), self_(std::make_shared<FinderSyncExtension*>(this)) {
    refreshDirectoryURLs(true);
}

FinderSyncExtension::~FinderSyncExtension() = default;

void FinderSyncExtension::refreshDirectoryURLs(bool volumesChanged) {
    std::set<FileURL> base = {FileURL::directory("/"), FileURL::directory(host_.homeFolder()),
                              FileURL::directory("/Applications")};
    std::vector<std::string> localRoots;
    for (const FinderVolume& volume : host_.mountedVolumes().value_or(std::vector<FinderVolume>{})) {
        const std::string root = paths::standardized(volume.url.path);
        if (root == "/") continue;
        base.insert(FileURL::directory(paths::appendingPathComponent(root, "Applications")));
        // An unknown isLocal is treated like a remote volume: its Applications folder is
        // registered, but its root is neither listed nor watched.
        if (volume.isLocal == true) localRoots.push_back(root);
    }
    // After a mount or unmount the base set goes in at once, which drops folders of a disk that
    // has gone. A root change keeps the present set until the new listing is ready.
    if (volumesChanged) {
        host_.setDirectoryURLs(base);
        watchRoots(localRoots);
    }
    const std::uint64_t generation = ++refreshGeneration_;
    // The background part touches copies alone; topLevelFolders is static and needs no live
    // extension. The host is captured by itself because reading host_ through this would fail once
    // the extension is destroyed.
    host_.runInBackground([this, weak = std::weak_ptr(self_), base, localRoots, generation, &host = host_] {
        std::set<FileURL> folders = base;
        for (const std::string& root : localRoots) {
            for (const FileURL& folder : topLevelFolders(root)) folders.insert(folder);
        }
        host.runOnMain([this, weak, folders = std::move(folders), generation] {
            // Expiry is tested first because the counter lives in the extension. If refresh 1
            // finishes listing after refresh 2 has begun, it finds 2 instead of 1 and leaves the
            // result to refresh 2.
            if (weak.expired() || refreshGeneration_ != generation) return;
            const auto current = host_.directoryURLs();
            if (!current || *current != folders) host_.setDirectoryURLs(folders);
        });
    });
}

void FinderSyncExtension::watchRoots(const std::vector<std::string>& roots) {
    rootWatchers_.clear();
    for (const std::string& root : roots) {
        auto watch = host_.watchFolder(root, [this, weak = std::weak_ptr(self_)] {
            if (!weak.expired()) scheduleRootRefresh();
        });
        if (watch) rootWatchers_.push_back(std::move(watch));
    }
}

void FinderSyncExtension::scheduleRootRefresh() {
    // A burst of changes leads to one refresh: with three changes inside the delay the timers hold
    // 1, 2 and 3, and just the last still equals the counter when it fires.
    const std::uint64_t pending = ++pendingRootRefresh_;
    host_.runOnMainAfter(rootRefreshDelay, [this, weak = std::weak_ptr(self_), pending] {
        if (!weak.expired() && pendingRootRefresh_ == pending) refreshDirectoryURLs(false);
    });
}

std::vector<FileURL> FinderSyncExtension::topLevelFolders(const std::string& root) {
    const auto names = listDirectory(root, {.skipHiddenItems = true});
    if (!names) return {};
    std::vector<FileURL> folders;
    for (const std::string& name : names.value()) {
        const std::string path = paths::appendingPathComponent(root, name);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        // "Notes.rtfd" is skipped as a package, while "Tool.app" is a package too but is kept.
        if (isPackageName(name) && lowercasedASCII(paths::pathExtension(name)) != "app") continue;
        folders.push_back(FileURL::directory(path));
        if (folders.size() == maxTopLevelFolders) break;
    }
    return folders;
}

std::optional<FinderSyncExtension::MenuItem> FinderSyncExtension::menu(MenuKind kind) const {
    if (kind != MenuKind::contextualMenuForItems) return std::nullopt;
    const auto selection = host_.selectedItemURLs();
    if (std::ranges::none_of(selection, isApplication)) return std::nullopt;
    return MenuItem{menuTitle, "trash", menuTitle};
}

std::optional<std::string> FinderSyncExtension::handoffURL(const std::vector<FileURL>& selection) {
    const auto application = std::ranges::find_if(selection, isApplication);
    if (application == selection.end()) return std::nullopt;
    return HandoffLink::uninstallURL(application->standardized().path);
}

void FinderSyncExtension::uninstallSelected() const {
    if (const auto url = handoffURL(host_.selectedItemURLs())) host_.openURL(*url);
}

}  // namespace corvanta
