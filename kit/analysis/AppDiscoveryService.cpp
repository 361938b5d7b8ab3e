#include "kit/analysis/AppDiscoveryService.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "platform/foundation/AppBundleName.h"
#include "platform/foundation/BundleReader.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/text/LocalizedComparison.h"

namespace corvanta {
namespace {

// Entries this many levels below a root are still looked at, but not descended into.
constexpr std::size_t deepestSearchedLevel = 3;

constexpr const char* describingKeys[] = {"CFBundleDisplayName", "CFBundleName", "CFBundleIdentifier",
                                          "CFBundleShortVersionString"};

// The entry itself, never a link's target: a link is neither a bundle nor a folder to enter.
bool isFolder(int parent, const ListedEntry& entry) {
    if (entry.kind != ListedEntry::Kind::unknown) return entry.kind == ListedEntry::Kind::folder;
    struct stat info {};
    return ::fstatat(parent, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// Where a bundle is listed: its folder as an object on disk, and its name there. One entry names one
// object, so a bundle reached twice (through a linked folder, or by two spellings) has one place,
// and finding it takes no stat of the bundle.
struct ListedPlace {
    ResolvedIdentity folder;
    std::string name;
    friend auto operator<=>(const ListedPlace&, const ListedPlace&) = default;
};

// The place of the entry at `path`, its folder found through any links; absent when the folder is not.
std::optional<ListedPlace> placeOf(const std::string& path) {
    const auto folder = resolvedIdentity(paths::deletingLastPathComponent(path));
    if (!folder) return std::nullopt;
    return ListedPlace{*folder, paths::lastPathComponent(path)};
}

InstalledApplication describedApplication(const FileURL& url, const std::optional<BundleInfo>& bundle) {
    const auto value = [&](std::string_view key) { return bundle ? bundle->string(key) : std::nullopt; };
    auto name = value("CFBundleDisplayName");
    if (!name) name = value("CFBundleName");
    if (!name) name = paths::deletingPathExtension(url.lastPathComponent());
    return InstalledApplication{
        .url = url,
        .name = std::move(*name),
        .bundleIdentifier = bundle ? bundle->bundleIdentifier() : std::nullopt,
        .version = value("CFBundleShortVersionString"),
        .isSystemApplication = url.path.starts_with("/System/"),
    };
}

// Folders are listed and their entries opened through the folder's descriptor, so that the kernel
// resolves each name from there rather than the whole path from the root.
class BundleSearch {
public:
    void searchRoot(const FileURL& root) {
        searchFolder(UniqueFd(::open(root.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), root.path, 0);
    }
    void addBundleAt(const std::string& path) {
        if (!hasAppExtension(path)) return;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) addBundle(AT_FDCWD, path, path, placeOf(path));
    }
    std::vector<InstalledApplication> takeFound() { return std::move(found_); }

private:
    void searchFolder(UniqueFd folder, const std::string& folderPath, std::size_t level) {
        struct stat info {};
        if (!folder || ::fstat(folder.get(), &info) != 0) return;
        const ResolvedIdentity identity{info.st_dev, info.st_ino};
        const DirStream stream = DirStream::fromFd(std::move(folder));
        if (!stream) return;
        const auto entries = listDirectoryEntries(stream, {.skipHiddenItems = true});
        if (!entries) return;
        const int fd = ::dirfd(stream.get());
        for (const ListedEntry& entry : entries.value()) {
            const bool isBundle = hasAppExtension(entry.name);
            if (!isBundle && level + 1 >= deepestSearchedLevel) continue;
            if (!isFolder(fd, entry)) continue;
            const std::string path = paths::appendingPathComponent(folderPath, entry.name);
            if (isBundle) {
                addBundle(fd, entry.name, path, ListedPlace{identity, entry.name});
            } else {
                searchFolder(UniqueFd(::openat(fd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
                             path, level + 1);
            }
        }
    }

    // `name` names the bundle at `path` inside the open folder `parent`; `place` is where it is listed.
    void addBundle(int parent, const std::string& name, const std::string& path, std::optional<ListedPlace> place) {
        const FileURL url = FileURL::directory(paths::standardized(path));
        if (!seen_.insert(url.path).second) return;
        const bool unchanged = url.path == path;
        if (!unchanged) place = placeOf(url.path);
        if (place && !seenPlaces_.insert(std::move(*place)).second) return;
        found_.push_back(describedApplication(
            url, unchanged ? BundleReader::readAt(parent, name, url.path, describingKeys)
                           : BundleReader::read(url.path, describingKeys)));
    }

    std::unordered_set<std::string> seen_;
    std::set<ListedPlace> seenPlaces_;
    std::vector<InstalledApplication> found_;
};

}  // namespace

std::vector<InstalledApplication> AppDiscoveryService::discover() const {
    BundleSearch search;
    for (const FileURL& root : searchRoots()) search.searchRoot(root);
    if (ownBundlePath_) search.addBundleAt(*ownBundlePath_);
    std::vector<InstalledApplication> applications = search.takeFound();
    text::stableSortByLocalizedName(applications, [](const InstalledApplication& application) -> const std::string& {
        return application.name;
    });
    return applications;
}

InstalledApplication AppDiscoveryService::makeApplication(const FileURL& url) {
    return describedApplication(url, BundleReader::read(url.path, describingKeys));
}

std::vector<FileURL> AppDiscoveryService::searchRoots() const {
    if (roots_) return *roots_;
    std::vector<FileURL> roots = {FileURL::directory("/Applications"),
                                  FileURL::directory(paths::appendingPathComponent(homeFolder(), "Applications")),
                                  FileURL::directory("/System/Applications")};
    // Only an external volume can qualify, so no other is asked about its folders.
    auto volumes = mountedVolumes().value_or(std::vector<MountedVolume>{});
    std::erase_if(volumes, [](const MountedVolume& volume) { return !volume.isExternal; });
    for (FileURL& external : externalApplicationRoots(mountedVolumeFacts(volumes))) roots.push_back(std::move(external));
    return roots;
}

}  // namespace corvanta
