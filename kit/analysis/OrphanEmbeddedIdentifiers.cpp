/*
 * Collects the bundle identifiers of the installed applications and of the packages nested inside
 * them, such as helpers, extensions and frameworks. Starting from each application, it lists the
 * known nesting folders, records the identifier of each package found there and descends into that
 * package in turn. One shared set gathers the results, so duplicates merge.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "kit/analysis/OrphanScanner.h"
#include "platform/foundation/BundleReader.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// Bounds the recursion. The application is depth 0 and a bundle at depth 4 is still searched, so
// identifiers are gathered from up to five levels of nesting.
constexpr int maxEmbeddingDepth = 4;

constexpr std::array<std::string_view, 7> appNestedSites = {
    "Contents",
    "Contents/XPCServices",
    "Contents/PlugIns",
    "Contents/Frameworks",
    "Contents/Library/LaunchServices",
    "Contents/Library/SystemExtensions",
    "Contents/Library/LoginItems",
};
constexpr std::array<std::string_view, 3> frameworkNestedSites = {"XPCServices", "PlugIns", "Library/LaunchServices"};
constexpr std::array<std::string_view, 6> embeddedPackageExtensions = {"app",    "appex",  "xpc",
                                                                       "bundle", "plugin", "framework"};

bool isEmbeddedPackage(const std::string& name) {
    const auto extension = text::lowercased(paths::pathExtension(name));
    return std::find(embeddedPackageExtensions.begin(), embeddedPackageExtensions.end(), extension) !=
           embeddedPackageExtensions.end();
}

std::vector<std::string> frameworkVersionFolders(const std::string& framework) {
    const auto versions = paths::appendingPathComponent(framework, "Versions");
    const auto current = paths::appendingPathComponent(versions, "Current");
    // Current normally links to one of the version folders, so using it alone avoids searching the
    // same content twice. Without it, the version folders found are all searched.
    if (pathExists(current)) return {current};
    std::vector<std::string> folders;
    for (const auto& name : visibleEntries(versions)) {
        if (name != "Current") folders.push_back(paths::appendingPathComponent(versions, name));
    }
    return folders;
}

std::vector<std::string> placesToLook(const std::string& bundle) {
    std::vector<std::string> places;
    // Frameworks keep their nested packages below a version folder instead of Contents, so they
    // need their own sites.
    if (text::lowercased(paths::pathExtension(bundle)) != "framework") {
        for (const auto site : appNestedSites) places.push_back(paths::appendingPathComponent(bundle, site));
        return places;
    }
    for (const auto& version : frameworkVersionFolders(bundle)) {
        for (const auto site : frameworkNestedSites) places.push_back(paths::appendingPathComponent(version, site));
    }
    return places;
}

}  // namespace

void OrphanScanner::collectEmbeddedIdentifiers(const FileURL& bundle, int depth, std::set<std::string>& identifiers) {
    if (depth > maxEmbeddingDepth) return;
    for (const auto& place : placesToLook(bundle.path)) {
        for (const auto& name : visibleEntries(place)) {
            if (!isEmbeddedPackage(name)) continue;
            const auto child = paths::appendingPathComponent(place, name);
            if (const auto info = BundleReader::read(child)) {
                if (auto identifier = info->bundleIdentifier()) identifiers.insert(std::move(*identifier));
            }
            // Descends even when the package's own information could not be read, since packages
            // inside it may still have identifiers.
            collectEmbeddedIdentifiers(FileURL::directory(child), depth + 1, identifiers);
        }
    }
}

std::set<std::string> OrphanScanner::installedBundleIdentifiers(const std::vector<InstalledApplication>& applications) {
    std::set<std::string> identifiers;
    for (const auto& application : applications) {
        // Identifiers keep their original case here, whereas hasInstalledOwner expects a
        // lower-cased set, so they must be lower-cased before being passed to it.
        if (application.bundleIdentifier) identifiers.insert(*application.bundleIdentifier);
    }
    for (const auto& application : applications) collectEmbeddedIdentifiers(application.url, 0, identifiers);
    return identifiers;
}

}  // namespace corvanta
