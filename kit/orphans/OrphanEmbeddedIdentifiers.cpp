/*
 * Collects the bundle identifiers of installed applications and of the bundles nested inside them,
 * so that a helper's identifier also counts as installed. The applications' own identifiers go in
 * first; then each application is walked recursively, with placesToLook naming the folders to
 * search at each level. Results gather in one set passed by reference, which merges duplicates and
 * keeps the original spelling.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "kit/orphans/OrphanScanner.h"
#include "platform/foundation/BundleReader.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// The application is depth 0 and a bundle at depth 4 is still searched, so identifiers are read up
// to five levels below the application. The limit also ends the walk if a link leads back to an
// enclosing bundle.
constexpr int maxEmbeddingDepth = 4;

// The folders of an application-shaped bundle that may hold embedded bundles, below "Contents".
constexpr std::array<std::string_view, 6> appNestedSites = {
    "XPCServices",
    "PlugIns",
    "Frameworks",
    "Library/LaunchServices",
    "Library/SystemExtensions",
    "Library/LoginItems",
};
constexpr std::array<std::string_view, 3> frameworkNestedSites = {"XPCServices", "PlugIns", "Library/LaunchServices"};
// Entries must be lower case and without a dot, as isEmbeddedPackage lowers the extension before
// it searches here.
constexpr std::array<std::string_view, 6> embeddedPackageExtensions = {"app",    "appex",  "xpc",
                                                                       "bundle", "plugin", "framework"};

bool isEmbeddedPackage(const std::string& name) {
    const auto extension = text::lowercased(paths::pathExtension(name));
    return std::find(embeddedPackageExtensions.begin(), embeddedPackageExtensions.end(), extension) !=
           embeddedPackageExtensions.end();
}

// Passing both ends makes std::equal compare lengths too, so a mere prefix does not match. The
// casts are needed because tolower is undefined for negative char values, which UTF-8 bytes can
// give.
bool equalIgnoringASCIICase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The sites below `folder` whose first component its listing holds; the others cannot be listed,
// so they are not tried. Case is ignored, as a case-insensitive disk opens either spelling.
template <std::size_t count>
std::vector<std::string> presentSites(const std::string& folder, const std::vector<std::string>& names,
                                      const std::array<std::string_view, count>& sites) {
    std::vector<std::string> places;
    for (const auto site : sites) {
        // "Library/LoginItems" is looked up as "Library", as the listing holds direct entries
        // only; a site without a slash is taken whole.
        const auto first = site.substr(0, site.find('/'));
        const bool listed = std::any_of(names.begin(), names.end(),
                                        [&](const std::string& name) { return equalIgnoringASCIICase(name, first); });
        if (listed) places.push_back(paths::appendingPathComponent(folder, site));
    }
    return places;
}

// "Current" is normally a link to one of its siblings, so it is used alone when present, which
// avoids searching the same version twice. Without it each visible version is returned, such as
// "Versions/A" and "Versions/B".
std::vector<std::string> frameworkVersionFolders(const std::string& framework) {
    const auto versions = paths::appendingPathComponent(framework, "Versions");
    const auto current = paths::appendingPathComponent(versions, "Current");
    if (pathExists(current)) return {current};
    std::vector<std::string> folders;
    for (const auto& name : visibleEntries(versions)) {
        if (name != "Current") folders.push_back(paths::appendingPathComponent(versions, name));
    }
    return folders;
}

// A folder to look in for embedded bundles, with its listing when that is already at hand.
struct Place {
    std::string folder;
    // No value means the folder has yet to be listed; an empty vector means there is nothing to go
    // through and no listing is to be tried.
    std::optional<std::vector<std::string>> names;
};

std::vector<Place> placesToLook(const std::string& bundle) {
    std::vector<Place> places;
    if (text::lowercased(paths::pathExtension(bundle)) == "framework") {
        for (const auto& version : frameworkVersionFolders(bundle)) {
            // A version folder that cannot be listed may still be passed through to its sites.
            const auto names = listDirectory(version, {.skipHiddenItems = true});
            if (!names) {
                for (const auto site : frameworkNestedSites)
                    places.push_back({paths::appendingPathComponent(version, site), {}});
                continue;
            }
            for (auto& site : presentSites(version, names.value(), frameworkNestedSites))
                places.push_back({std::move(site), {}});
        }
        return places;
    }
    const auto contents = paths::appendingPathComponent(bundle, "Contents");
    auto names = listDirectory(contents, {.skipHiddenItems = true});
    if (!names) {
        // The empty listing keeps the caller from listing this folder a second time. The sites are
        // then added unfiltered, as there are no names to check them against.
        places.push_back({contents, std::vector<std::string>{}});
        for (const auto site : appNestedSites) places.push_back({paths::appendingPathComponent(contents, site), {}});
        return places;
    }
    // Must run before the names are moved into the place below, or it would search a moved-from
    // list.
    auto sites = presentSites(contents, names.value(), appNestedSites);
    places.push_back({contents, std::move(names).value()});
    for (auto& site : sites) places.push_back({std::move(site), {}});
    return places;
}

}  // namespace

void OrphanScanner::collectEmbeddedIdentifiers(const FileURL& bundle, int depth, std::set<std::string>& identifiers) {
    if (depth > maxEmbeddingDepth) return;
    for (const auto& place : placesToLook(bundle.path)) {
        for (const auto& name : place.names ? *place.names : visibleEntries(place.folder)) {
            if (!isEmbeddedPackage(name)) continue;
            const auto child = paths::appendingPathComponent(place.folder, name);
            if (const auto info = BundleReader::read(child)) {
                if (auto identifier = info->bundleIdentifier()) identifiers.insert(std::move(*identifier));
            }
            // Descends even when no bundle information could be read, so helpers nested in such a
            // package are still found.
            collectEmbeddedIdentifiers(FileURL::directory(child), depth + 1, identifiers);
        }
    }
}

std::set<std::string> OrphanScanner::installedBundleIdentifiers(const std::vector<InstalledApplication>& applications) {
    std::set<std::string> identifiers;
    for (const auto& application : applications) {
        if (application.bundleIdentifier) identifiers.insert(*application.bundleIdentifier);
    }
    // The walk reads only what lies inside a bundle, which is why the loop above adds the
    // applications' own identifiers. An application without one is still walked.
    for (const auto& application : applications) collectEmbeddedIdentifiers(application.url, 0, identifiers);
    return identifiers;
}

}  // namespace corvanta
