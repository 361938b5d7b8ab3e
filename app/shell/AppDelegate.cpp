/*
 * Turns outside requests into values the application can act on, without touching the model.
 * Hand-off URLs are parsed for a path, a source or a route, and lists of opened paths are searched
 * for an application. Input that does not fit gives an empty result, not an error. Only the Trash
 * test looks at a file's owner and type on disk.
 */
#include "app/shell/AppDelegate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/shell/HandoffURL.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

// Only A to Z are changed, so the result does not vary with the locale and UTF-8 bytes stay whole.
std::string lowercasedASCII(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

std::string currentFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

std::optional<std::string> firstPath(std::string_view handoffURL) {
    const auto items = HandoffURL::queryItems(handoffURL);
    if (!items) return std::nullopt;
    auto path = HandoffURL::firstValue(*items, "path");
    // An embedded NUL would cut the path short in system calls, so the path checked would differ
    // from the path used.
    if (!path || path->empty() || path->find('\0') != std::string::npos) return std::nullopt;
    return path;
}

}  // namespace

std::optional<FileURL> AppDelegate::applicationURL(std::string_view handoffURL) {
    auto path = firstPath(handoffURL);
    if (!path) return std::nullopt;
    if (path->front() != '/') *path = paths::appendingPathComponent(currentFolder(), *path);
    // Noted before standardising, which may drop the closing slash that marks a folder.
    const bool namesFolder = path->back() == '/';
    FileURL url = FileURL::fromPath(paths::standardized(*path));
    url.isDirectory = url.isDirectory || namesFolder;
    if (lowercasedASCII(url.pathExtension()) != "app") return std::nullopt;
    return url;
}

bool AppDelegate::isSentinelSource(std::string_view handoffURL, const std::string& userTrash) {
    const auto items = HandoffURL::queryItems(handoffURL);
    if (!items || HandoffURL::firstValue(*items, "source") != "sentinel") return false;
    const auto path = firstPath(handoffURL);
    const auto application = applicationURL(handoffURL);
    // applicationURL() would complete a relative path from the current folder, so the path is
    // tested here as it was sent.
    if (!path || path->front() != '/' || !application) return false;
    // The very path that is reviewed, taken as written: a link on the way must not lend another
    // bundle the Trash's standing.
    const std::string trash = paths::standardized(userTrash);
    if (paths::deletingLastPathComponent(application->path) != trash) return false;
    // Opening the folder once and looking up the item through the descriptor ties the check to
    // that folder, even if its path is replaced meanwhile.
    const UniqueFd trashFolder(::open(trash.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat item {};
    return trashFolder &&
           ::fstatat(trashFolder.get(), application->lastPathComponent().c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(item.st_mode) && item.st_uid == ::getuid();
}

std::optional<FileURL> AppDelegate::firstApplication(const std::vector<std::string>& openedPaths) {
    for (const auto& path : openedPaths) {
        if (!path.empty() && path.front() == '/' && lowercasedASCII(paths::pathExtension(path)) == "app")
            return FileURL::fromPath(path);
    }
    return std::nullopt;
}

std::optional<FileURL> AppDelegate::serviceChoice(const std::vector<std::string>& paths) {
    if (const auto application = firstApplication(paths)) return application;
    for (const auto& path : paths) {
        // Relative and empty paths are passed over, as in firstApplication().
        if (!path.empty() && path.front() == '/') return FileURL::fromPath(path);
    }
    return std::nullopt;
}

std::optional<PlistValue::Dictionary> AppDelegate::notificationUserInfo(std::string_view handoffURL) {
    const auto items = HandoffURL::queryItems(handoffURL);
    if (!items) return std::nullopt;
    auto route = HandoffURL::firstValue(*items, "cvRoute");
    if (!route) return std::nullopt;
    return PlistValue::Dictionary{{"cvRoute", std::move(*route)}};
}

}  // namespace corvanta
