/*
 * Turns a fixed table of developer-tool folders into review-level findings for one home folder.
 * The constructor fills the table; the scan joins each relative path to the home, passes over what
 * is not a directory, and reports either the folder itself or its visible entries, as the table
 * row says. Findings come out in table order, with size and date read from the disk as each one is
 * built.
 */
#include "kit/orphans/DevArtifactInspector.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "kit/records/ItemResourceValues.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

constexpr char noOwnerText[] =
    "Developer artifact. Remove only what you no longer use; nothing here is required for your apps to run.";

// Resolves symbolic links so that two paths can be compared by where they really lead. realpath
// allocates its result, which the unique_ptr frees; when it fails, as on a dangling link, the path
// is only standardized as text.
std::string resolvedStandardPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return paths::standardized(resolved ? std::string(resolved.get()) : path);
}

// The score of 20 is fixed and both evidence entries weigh 0, so the score cannot be recovered by
// summing the evidence.
FileFinding makeFinding(const FileURL& url, const DevArtifactInspector::Location& location) {
    const auto values = ItemResourceValues::read(url);
    return FileFinding(makeUuidString(), url, FindingKind::other, FindingConfidence::review, 20,
                       {{makeUuidString(), EvidenceKind::location, location.title + ": " + location.explanation, 0},
                        {makeUuidString(), EvidenceKind::noInstalledOwner, noOwnerText, 0}},
                       values.byteCount(), values.modificationDate, false, std::nullopt, std::nullopt);
}

}  // namespace

DevArtifactInspector::DevArtifactInspector()
    : locations{
          {"Xcode DerivedData", "Library/Developer/Xcode/DerivedData",
           "Build products and indexes. Xcode regenerates these on the next build.", true},
          {"iOS DeviceSupport", "Library/Developer/Xcode/iOS DeviceSupport",
           "Debug symbols for iOS versions. Regenerated when a device reconnects.", true},
          {"watchOS DeviceSupport", "Library/Developer/Xcode/watchOS DeviceSupport",
           "Debug symbols for watchOS versions. Regenerated when a device reconnects.", true},
          {"tvOS DeviceSupport", "Library/Developer/Xcode/tvOS DeviceSupport",
           "Debug symbols for tvOS versions. Regenerated when a device reconnects.", true},
          {"Simulator caches", "Library/Developer/CoreSimulator/Caches",
           "Cached simulator runtime data. Rebuilt as needed.", false},
          {"Swift Package Manager cache", "Library/Caches/org.swift.swiftpm",
           "Downloaded package checkouts and binaries. Re-fetched on the next resolve.", false},
      } {}

std::vector<FileFinding> DevArtifactInspector::scan(const FileURL& home) const {
    std::vector<FileFinding> findings;
    for (const auto& location : locations) {
        const std::string folder = paths::appendingPathComponent(home.path, location.relativePath);
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        if (!location.enumerateChildren) {
            findings.push_back(makeFinding(FileURL::directory(folder), location));
            continue;
        }
        // Entries are compared in resolved form, so the base must be resolved too; if the folder
        // itself were a link, an unresolved base would reject its entries.
        const std::string base = resolvedStandardPath(folder);
        const auto names = listDirectory(folder, {.skipHiddenItems = true});
        if (!names) continue;
        for (const auto& name : names.value()) {
            const FileURL entry = FileURL::fromPath(paths::appendingPathComponent(folder, name));
            // An entry that links out of the folder is left out: one resolving to
            // /Volumes/Build/App does not lie below the base.
            if (paths::hasPathPrefix(resolvedStandardPath(entry.path), base))
                findings.push_back(makeFinding(entry, location));
        }
    }
    return findings;
}

}  // namespace corvanta
