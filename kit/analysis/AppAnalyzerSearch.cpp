/*
 * Says which library folders may hold an app's files and lists what lies in them. searchLocations
 * builds the table of user and system folders, each with the kind, depth and match mode by which
 * its items are judged. contents lists one such folder through walk, which descends to the given
 * depth and drops entries whose real place is outside it. Hidden entries are left out, and a
 * folder that cannot be listed gives an empty result, not an error.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "kit/analysis/AppAnalyzer.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

struct ListedEntry {
    std::string name;
    bool isDirectory = false;  // the entry itself, never a link's target
    bool isLink = false;
};

// The visible entries of a folder in name order; nothing when it cannot be listed.
std::vector<ListedEntry> visibleEntries(const std::string& folder) {
    // Opened by name: a stream made from a descriptor costs two more system calls per folder.
    const DirStream stream(::opendir(folder.c_str()));
    if (!stream) return {};
    // The descriptor belongs to the stream, which closes it; it must not be closed here.
    const int folderFd = ::dirfd(stream.get());
    std::vector<ListedEntry> entries;
    while (const dirent* entry = ::readdir(stream.get())) {
        // Drops "." and ".." along with hidden files. Without this, walk would enter the folder
        // itself and its parent.
        if (entry->d_name[0] == '.') continue;
        ListedEntry listed{entry->d_name, entry->d_type == DT_DIR, entry->d_type == DT_LNK};
        // Some file systems report no type, so it is asked for here. If that fails, both flags
        // stay false and the entry passes for a plain file.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            // Without AT_SYMLINK_NOFOLLOW a link to a folder would be taken for a folder and
            // walked into.
            if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                listed.isDirectory = S_ISDIR(info.st_mode);
                listed.isLink = S_ISLNK(info.st_mode);
            }
        }
        entries.push_back(std::move(listed));
    }
    // readdir promises no order, so sorting keeps the results the same from one run to the next.
    std::sort(entries.begin(), entries.end(), [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
    return entries;
}

// The path with every symbolic link resolved; the path itself, standardised, when it cannot be resolved.
std::string resolvedPath(const std::string& path) {
    // realpath needs room for PATH_MAX bytes when it is given a buffer.
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) != nullptr) return buffer;
    // A link whose target is missing ends up here and is then judged by its own path.
    return paths::standardized(path);
}

bool isInside(const std::string& path, const std::string& root) {
    // The character after the root must be a slash, so "/a/bc" is not inside "/a/b": its character
    // at index 4 is "c". The root "/" already ends in one and is let through separately. Equality
    // is tested first, so the index is used on longer paths only.
    return path == root || (path.starts_with(root) && (root == "/" || path[root.size()] == '/'));
}

// Depth first, parents before their contents, from the folder's listed entries. `resolvedFolder` is
// where `folder` really lies: an entry that is no link lies there too, so only links need resolving.
void walk(const std::vector<ListedEntry>& entries, const std::string& folder, const std::string& resolvedFolder,
          int depth, int maxDepth, const std::string& root, std::vector<FileURL>& found) {
    for (const auto& entry : entries) {
        const std::string path = paths::appendingPathComponent(folder, entry.name);
        const std::string resolved =
            entry.isLink ? resolvedPath(path) : paths::appendingPathComponent(resolvedFolder, entry.name);
        // Drops a link that leads out of the search root, while one to another place inside it is
        // kept.
        if (!isInside(resolved, root)) continue;
        // Reported under the path as listed, not the resolved one. A link goes in as a file even
        // when it points to a folder.
        found.push_back(entry.isDirectory ? FileURL::directory(path) : FileURL::file(path));
        // Links have isDirectory false and are not entered, so a link back to a parent cannot
        // cause endless descent.
        if (depth < maxDepth && entry.isDirectory)
            walk(visibleEntries(path), path, resolved, depth + 1, maxDepth, root, found);
    }
}

}  // namespace

std::vector<FileURL> AppAnalyzer::contents(const FileURL& folder, int maxDepth) {
    const std::string path = paths::standardized(folder.path);
    // Most search locations are absent: only a listed folder is worth resolving.
    const auto entries = visibleEntries(path);
    // An absent, unreadable or empty folder ends here without the cost of realpath.
    if (entries.empty()) return {};
    // Resolved because the folder may itself be reached through a link; entries are compared with
    // its real place, or they would all seem to lie outside.
    const std::string root = resolvedPath(folder.path);
    std::vector<FileURL> found;
    // Depth starts at 1, so a maxDepth of 1 gives the direct entries and 2 adds the contents of
    // the folders among them.
    walk(entries, path, root, 1, maxDepth, root, found);
    return found;
}

std::vector<AppAnalyzer::SearchLocation> AppAnalyzer::searchLocations(const FileURL& homeLibrary,
                                                                     const FileURL& systemLibrary) const {
    const auto at = [](const FileURL& library, const std::string& folder) {
        return FileURL::directory(paths::appendingPathComponent(library.path, folder));
    };
    // Home folders are marked as not protected and system folders as protected, which is what
    // evaluate uses to choose thresholds and filter evidence.
    const auto home = [&](const std::string& folder, FindingKind kind, int maxDepth, MatchMode mode) {
        return SearchLocation{at(homeLibrary, folder), kind, false, maxDepth, mode};
    };
    const auto system = [&](const std::string& folder, FindingKind kind, int maxDepth, MatchMode mode) {
        return SearchLocation{at(systemLibrary, folder), kind, true, maxDepth, mode};
    };
    using K = FindingKind;
    using M = MatchMode;
    // Rows can overlap: the depth of 2 on Application Support also reaches the entries of its
    // CrashReporter folder, which has a row of its own as a log. One path may thus turn up under
    // two kinds.
    std::vector<SearchLocation> locations{
        home("Application Support", K::applicationSupport, 2, M::identifier),
        home("Caches", K::cache, 1, M::identifier),
        home("Preferences", K::preference, 1, M::identifier),
        home("Preferences/ByHost", K::preference, 1, M::byHost),
        home("Containers", K::container, 1, M::identifier),
        home("Daemon Containers", K::container, 1, M::identifier),
        home("Group Containers", K::groupContainer, 1, M::groupContainer),
        home("Saved Application State", K::savedState, 1, M::identifier),
        home("HTTPStorages", K::webData, 1, M::identifier),
        home("WebKit", K::webData, 1, M::identifier),
        home("Cookies", K::webData, 1, M::identifier),
        home("Logs", K::log, 1, M::identifier),
        home("Logs/DiagnosticReports", K::log, 1, M::identifier),
        home("Application Support/CrashReporter", K::log, 1, M::identifier),
        home("Application Support/com.apple.sharedfilelist", K::applicationSupport, 2, M::recentDocuments),
        home("Application Scripts", K::appScript, 1, M::identifier),
        home("LaunchAgents", K::launchAgent, 1, M::identifier),
        home("Frameworks", K::framework, 1, M::plugin),
    };
    // The names are relative to a library, so the same list serves the home library here and the
    // system library below.
    for (const auto& folder : pluginDirectories) locations.push_back(home(folder, K::plugin, 1, M::plugin));
    for (auto&& location : {
             system("Application Support", K::applicationSupport, 1, M::identifier),
             system("Caches", K::cache, 1, M::identifier),
             system("Preferences", K::preference, 1, M::identifier),
             system("Logs", K::log, 1, M::identifier),
             system("LaunchAgents", K::launchAgent, 1, M::identifier),
             system("LaunchDaemons", K::launchDaemon, 1, M::identifier),
             system("PrivilegedHelperTools", K::helper, 1, M::identifier),
             system("Frameworks", K::framework, 1, M::plugin),
             system("Extensions", K::systemExtension, 1, M::systemExtension),
             system("DriverExtensions", K::systemExtension, 1, M::systemExtension),
             system("SystemExtensions", K::systemExtension, 2, M::systemExtension),
         })
        locations.push_back(location);
    for (const auto& folder : pluginDirectories) locations.push_back(system(folder, K::plugin, 1, M::plugin));
    return locations;
}

}  // namespace corvanta
