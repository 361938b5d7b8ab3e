/*
 * Builds a list of installer packages from a receipts directory, each with the main application it
 * installed where one can be found. Every ".bom" file stands for one package; the property list of
 * the same base name supplies the install prefix, and lsbom supplies the payload paths. The
 * application is chosen from those paths alone, without looking at whether it is still on disk.
 */
#include "kit/inspection/PackageReceiptCatalog.h"

#include <algorithm>

#include "kit/common/TextLines.h"
#include "kit/common/TextTrimming.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/plist/PropertyList.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

constexpr std::size_t kMaxReceiptPlistBytes = 1u << 20;

// Falls back to "/" when the property list is missing, unreadable or has no prefix, so the payload
// paths are then taken from the root.
std::string receiptInstallPrefix(const std::string& receiptPlistPath) {
    const auto plist = readPropertyListFile(receiptPlistPath, kMaxReceiptPlistBytes);
    const std::string* prefix = plist ? plist.value().stringFor("InstallPrefixPath") : nullptr;
    return prefix ? *prefix : "/";
}

bool endsWithAppExtension(std::string_view component) { return text::lowercased(component).ends_with(".app"); }

// The payload path of a listing line without "./" and "/" in front; empty for "." and blank lines.
std::string payloadPath(std::string_view line) {
    std::string path = trimmingWhitespace(line);
    // A view into `path`, so it is copied into a new string on return. "./Applications/Foo.app"
    // becomes "Applications/Foo.app".
    std::string_view rest = path;
    while (rest.starts_with("./")) rest.remove_prefix(2);
    while (rest.starts_with("/")) rest.remove_prefix(1);
    return rest == "." ? std::string() : std::string(rest);
}

}  // namespace

std::vector<PackageReceiptRecord> PackageReceiptCatalog::load(const FileURL& receiptsDirectory, const CommandRunning& runner) {
    const auto entries = listDirectory(receiptsDirectory.path, {.skipHiddenItems = true});
    if (!entries) return {};
    std::vector<PackageReceiptRecord> records;
    for (const auto& entry : entries.value()) {
        if (text::lowercased(paths::pathExtension(entry)) != "bom") continue;
        std::string packageID = paths::deletingPathExtension(entry);
        // Packages under Apple's own prefix are left out before lsbom is run for them.
        if (packageID.empty() || text::lowercased(packageID).starts_with("com.apple.")) continue;
        const std::string prefix = receiptInstallPrefix(paths::appendingPathComponent(receiptsDirectory.path, packageID + ".plist"));
        const std::string bomPath = paths::appendingPathComponent(receiptsDirectory.path, entry);
        // The option -s prints paths only, one to a line. When the command fails the listing is
        // empty, and the package is still recorded, without an application path.
        const std::string listing = runner.run("/usr/bin/lsbom", {"-s", bomPath}).value_or("");
        // `packageID` is moved from here, so the property list's path has to be built before this.
        records.push_back({std::move(packageID), primaryAppPath(listing, prefix)});
    }
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.packageID < b.packageID; });
    return records;
}

// Takes the application with the fewest path components, and among equals the one that sorts
// first, so the order of the listing does not matter. "Applications/Foo.app" (2) wins over
// "Library/Tools/Bar.app" (3).
std::optional<std::string> PackageReceiptCatalog::primaryAppPath(std::string_view bomText, std::string_view installPrefix) {
    std::optional<std::string> best;
    std::size_t bestDepth = 0;
    for (const auto& line : nonEmptyLines(bomText)) {
        const std::string path = payloadPath(line);
        if (path.empty()) continue;
        const std::vector<std::string> components = paths::pathComponents(path);
        if (components.empty() || !endsWithAppExtension(components.back())) continue;
        // Drops an application nested in another, such as "Foo.app/Contents/Helper.app". The range
        // ends before the last component, which relies on the test for an empty list above.
        if (std::any_of(components.begin(), components.end() - 1, endsWithAppExtension)) continue;
        const std::size_t depth = components.size();
        if (!best || depth < bestDepth || (depth == bestDepth && path < *best)) {
            best = path;
            bestDepth = depth;
        }
    }
    if (!best) return std::nullopt;
    // The result is always absolute: prefix "Applications" and path "Foo.app" give
    // "/Applications/Foo.app", and an empty prefix counts as "/".
    std::string prefix = installPrefix.empty() ? "/" : std::string(installPrefix);
    if (!prefix.starts_with("/")) prefix.insert(0, "/");
    return paths::standardized(paths::appendingPathComponent(prefix, *best));
}

}  // namespace corvanta
