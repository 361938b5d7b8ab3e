#include "kit/analysis/AppDiscoveryService.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "platform/foundation/BundleReader.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/text/LocalizedComparison.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// Entries this many levels below a root are still looked at, but not descended into.
constexpr std::size_t deepestSearchedLevel = 3;

bool isBundleName(const std::string& name) { return text::lowercased(paths::pathExtension(name)) == "app"; }

// The entry itself, never a link's target: a link is neither a bundle nor a folder to enter.
std::optional<ResolvedIdentity> folderIdentity(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return ResolvedIdentity{info.st_dev, info.st_ino};
}

class BundleSearch {
public:
    void searchRoot(const FileURL& root) { searchFolder(root.path, 0); }
    void addBundleAt(const std::string& path) {
        if (!isBundleName(paths::lastPathComponent(path))) return;
        if (const auto identity = folderIdentity(path)) addBundle(path, *identity);
    }
    std::vector<InstalledApplication> takeFound() { return std::move(found_); }

private:
    void searchFolder(const std::string& folder, std::size_t level) {
        const auto names = listDirectory(folder, {.skipHiddenItems = true});
        if (!names) return;
        for (const std::string& name : names.value()) {
            const std::string path = paths::appendingPathComponent(folder, name);
            if (isBundleName(name)) {
                if (const auto identity = folderIdentity(path)) addBundle(path, *identity);
            } else if (level + 1 < deepestSearchedLevel && folderIdentity(path)) {
                searchFolder(path, level + 1);
            }
        }
    }

    // One bundle reached twice (through a linked folder, or by two spellings) is listed once.
    // `folder` is the identity of the folder at `path` itself.
    void addBundle(const std::string& path, const ResolvedIdentity& folder) {
        const FileURL url = FileURL::directory(paths::standardized(path));
        const bool isNew = seen_.insert(url.path).second;
        // A folder is no link, so at an unchanged path it is what the path leads to.
        const auto identity = url.path == path ? std::optional<ResolvedIdentity>(folder) : resolvedIdentity(url.path);
        if (isNew && (!identity || seenOnDisk_.insert(*identity).second))
            found_.push_back(AppDiscoveryService::makeApplication(url));
    }

    std::unordered_set<std::string> seen_;
    std::set<ResolvedIdentity> seenOnDisk_;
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
    const auto bundle = BundleReader::read(url.path);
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

std::vector<FileURL> AppDiscoveryService::searchRoots() const {
    if (roots_) return *roots_;
    std::vector<FileURL> roots = {FileURL::directory("/Applications"),
                                  FileURL::directory(paths::appendingPathComponent(homeFolder(), "Applications")),
                                  FileURL::directory("/System/Applications")};
    for (FileURL& external : externalApplicationRoots(mountedVolumeFacts())) roots.push_back(std::move(external));
    return roots;
}

}  // namespace corvanta
