/*
 * Judges an application path first as text, then by the facts found on disk. Both stages test the
 * suffix and the denied prefixes, because resolving the path can lead somewhere the sent text
 * didn't show.
 */
#include "shared/CVRemovalGuard.h"

#include "platform/foundation/FileURL.h"
#include "shared/GuardTerms.h"

namespace corvanta::CVRemovalGuard {
namespace {

// Compares whole components, so /Applications/a..b.app passes while /Applications/../b.app is
// refused.
bool hasParentDirectoryReference(std::string_view path) {
    for (const auto& component : paths::pathComponents(path))
        if (component == "..") return true;
    return false;
}

// Case matters here, unlike in hasAppExtension: Foo.APP is refused.
bool endsWithApp(std::string_view path) { return path.ends_with(".app"); }

}  // namespace

std::optional<std::string> staticRejectionReason(std::string_view path) {
    if (path.empty()) return "The path is empty.";
    if (path.find('\0') != std::string_view::npos) return "The path contains a NUL byte.";
    if (path.front() != '/') return "The path is not absolute.";
    if (hasParentDirectoryReference(path)) return "The path contains a parent-directory reference.";
    if (!endsWithApp(path)) return "The path is not an application bundle (.app).";
    if (const auto prefix = guardterms::firstHitPrefix(path, hardDenyPrefixes))
        return "The path is in a protected system location (" + std::string(*prefix) + ").";
    return std::nullopt;
}

std::optional<std::string> rejectionReason(const CVRemovalFacts& facts) {
    const std::string_view resolved = facts.resolvedPath;
    if (!guardterms::isResolvable(resolved)) return "The path could not be resolved.";
    if (!endsWithApp(resolved)) return "The resolved path is not an application bundle (.app).";
    // /Applications/Utilities/Foo.app passes because its parent is listed;
    // /Applications/Sub/Foo.app is refused.
    if (!guardterms::contains(allowedParents, paths::deletingLastPathComponent(resolved)))
        return "The resolved path is not directly inside an allowed applications folder.";
    if (const auto prefix = guardterms::firstHitPrefix(resolved, hardDenyPrefixes))
        return "The resolved path is in a protected system location (" + std::string(*prefix) + ").";
    if (!facts.isDirectory) return "The target is not a directory bundle.";
    if (facts.finalComponentIsSymlink) return "The target is a symbolic link.";
    // Catches a link in an earlier component, which the test of the final one misses, even when
    // the resolved path lies in an allowed folder.
    if (facts.resolutionCrossedSymlink) return "The path passes through a symbolic link.";
    if (facts.ownerUID != 0) return "The target is not a system-owned application (does not require elevation).";
    return std::nullopt;
}

}  // namespace corvanta::CVRemovalGuard
