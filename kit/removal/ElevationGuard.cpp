/*
 * Decides whether an item may be moved with administrator rights, in two steps: the facts are
 * gathered from the disk, then judged without touching it again. The rules run in order and the
 * first that fails gives the sentence.
 */
#include "kit/removal/ElevationGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace corvanta::ElevationGuard {
namespace {

std::string resolvedStandardPath(const std::string& path) {
    // With a null buffer realpath allocates the result, which must be freed. When it fails, the
    // path as spelled is used instead.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return paths::standardized(resolved ? std::string(resolved.get()) : path);
}

// The path must already start with /Applications/, as the caller checks first. Foo.app and
// Utilities/Foo.app below it pass; Tools/Foo.app and Utilities/Sub/Foo.app do not.
bool isTopLevelBundlePath(const std::string& path) {
    const std::string rest = path.substr(std::string("/Applications/").size());
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return !rest.empty();
    const std::string first = rest.substr(0, slash);
    const std::string second = rest.substr(slash + 1);
    return first == "Utilities" && !second.empty() && second.find('/') == std::string::npos;
}

}  // namespace

ElevationCandidate candidate(const FileURL& url) {
    ElevationCandidate facts;
    struct stat linkInfo {};
    // Looks at the item itself, while the stat below follows links: a dangling link is a symlink
    // that does not exist, and the owner is that of the link's target.
    facts.isSymlink = ::lstat(url.path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
    struct stat info {};
    facts.exists = ::stat(url.path.c_str(), &info) == 0;
    facts.ownedByCurrentUser = facts.exists && info.st_uid == ::geteuid();
    facts.resolvedPath = resolvedStandardPath(url.path);
    return facts;
}

std::optional<std::string> ineligibilityReason(const ElevationCandidate& c) {
    const std::string& path = c.resolvedPath;
    // Comes before the other facts because ownership and the resolved path mean little for an item
    // that could not be examined.
    if (!c.exists) return "The item no longer exists.";
    if (c.isSymlink) return "The item is a symbolic link, so it is not removed with elevated rights.";
    if (c.ownedByCurrentUser) return "You already own this item; it does not need administrator rights.";
    if (path.find('\0') != std::string::npos || path.find('\n') != std::string::npos)
        return "The item's path is not well-formed.";
    if (path.rfind("/System/", 0) == 0) return "System items are never removed.";
    if (path.rfind("/Applications/", 0) != 0)
        return "Only applications under /Applications can be removed with administrator rights here.";
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".app") != 0)
        return "Only application bundles can be removed with administrator rights here.";
    if (!isTopLevelBundlePath(path)) return "Only a top-level application bundle can be removed this way.";
    return std::nullopt;
}

}  // namespace corvanta::ElevationGuard
