/*
 * Decides by text alone, without touching the disk, whether a folder may receive a put back and
 * which name the item takes there; the caller supplies the names already present.
 */
#include "kit/trash-changes/RestorePlanner.h"

#include <strings.h>

#include <algorithm>

namespace corvanta {
namespace {

// The slash required after the prefix keeps siblings apart: "/usr/local2" is not below
// "/usr/local". Prefixes must come without a trailing slash.
bool isAtOrBelow(const std::string& path, const std::string& prefix) {
    return path == prefix || (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                              path[prefix.size()] == '/');
}

bool isBundleExtension(const std::string& extensionWithoutDot) {
    return std::any_of(RestorePlanner::bundleExtensions.begin(), RestorePlanner::bundleExtensions.end(),
                       [&](const char* known) { return ::strcasecmp(extensionWithoutDot.c_str(), known) == 0; });
}

}  // namespace

bool RestorePlanner::isDenied(const std::string& path) {
    if (isAtOrBelow(path, "/usr")) return !isAtOrBelow(path, "/usr/local");
    return std::any_of(deniedPrefixes.begin(), deniedPrefixes.end(),
                       [&](const char* prefix) { return isAtOrBelow(path, prefix); });
}

std::optional<std::string> RestorePlanner::firstFreeName(const std::string& wanted,
                                                         const std::set<std::string>& existing, bool isDirectory) {
    if (!existing.contains(wanted)) return wanted;
    std::string stem = wanted;
    std::string extension;
    const auto dot = wanted.rfind('.');
    // A leading dot or a plain folder's dot starts no extension: ".profile" becomes ".profile
    // (restored)" and the folder "v1.2" becomes "v1.2 (restored)", while "My.app" becomes "My
    // (restored).app".
    if (dot != std::string::npos && dot != 0 && (!isDirectory || isBundleExtension(wanted.substr(dot + 1)))) {
        stem = wanted.substr(0, dot);
        extension = wanted.substr(dot);
    }
    for (int n = 1; n <= maximumRenames; ++n) {
        // The first try has no number, so the count shows from 2 up to 200.
        const std::string suffix = n == 1 ? " (restored)" : " (restored " + std::to_string(n) + ")";
        std::string candidate = stem + suffix + extension;
        if (!existing.contains(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace corvanta
