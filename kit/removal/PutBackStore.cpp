/*
 * Works out the folder and name a trashed item came from, using either of two sources. Records
 * from .DS_Store are gathered by name and their volume-relative parents made absolute; a history
 * origin is split into parent and name, and only if its time matches the item's trashed date.
 */
#include "kit/removal/PutBackStore.h"

#include <cmath>

#include "platform/foundation/FileURL.h"

namespace corvanta {
namespace {

// Neither constant has a leading slash, because normalizeParent strips those before it compares.
constexpr std::string_view dataVolumePrefix = "System/Volumes/Data/";
constexpr std::string_view dataVolume = "System/Volumes/Data";

// Stops at one character, so "/" stays "/" and doesn't become empty.
std::string trimmingTrailingSlashes(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

PutBackMap PutBackStore::resolve(const std::vector<DSRecord>& records, const std::string& volumeRoot) {
    std::map<std::string, std::string> rawParents;
    std::map<std::string, std::string> originalNames;
    for (const auto& record : records) {
        if (!record.stringValue) continue;
        if (record.structId == "ptbL")
            rawParents[record.filename] = *record.stringValue;
        else if (record.structId == "ptbN")
            originalNames[record.filename] = *record.stringValue;
    }
    PutBackMap result;
    // The parent records drive the result: a name that has only a "ptbN" record gets no entry, and
    // one without "ptbN" keeps its Trash name.
    for (const auto& [name, rawParent] : rawParents) {
        const auto originalName = originalNames.find(name);
        result[name] = {name, normalizeParent(rawParent, volumeRoot),
                        originalName != originalNames.end() ? originalName->second : name};
    }
    return result;
}

// On "/", "System/Volumes/Data/Users/a/Docs/" becomes "/Users/a/Docs". On "/Volumes/USB/", "Docs/"
// becomes "/Volumes/USB/Docs", and an empty value gives the volume root itself.
std::string PutBackStore::normalizeParent(const std::string& rawParent, const std::string& volumeRoot) {
    std::string root = trimmingTrailingSlashes(volumeRoot);
    if (root.empty()) root = "/";
    std::string_view relative = rawParent;
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    // The firmlinked data volume of the boot disk reads as the root itself.
    if (root == "/") {
        if (relative.starts_with(dataVolumePrefix))
            relative.remove_prefix(dataVolumePrefix.size());
        else if (relative == dataVolume)
            relative = {};
    }
    while (!relative.empty() && relative.back() == '/') relative.remove_suffix(1);
    if (root == "/") return "/" + std::string(relative);
    return relative.empty() ? root : root + "/" + std::string(relative);
}

std::optional<PutBackInfo> PutBackStore::infoFrom(const std::string& originalPath, const std::string& trashName) {
    const std::string parent = trimmingTrailingSlashes(paths::deletingLastPathComponent(originalPath));
    const std::string name = paths::lastPathComponent(originalPath);
    if (!parent.starts_with('/') || name.empty() || name == "/") return std::nullopt;
    return PutBackInfo{trashName, parent, name};
}

std::optional<PutBackInfo> PutBackStore::applicableFallback(const std::string& trashName,
                                                            std::optional<Date> dateTrashed,
                                                            const HistoryOriginMap& origins) {
    const auto origin = origins.find(trashName);
    if (origin == origins.end() || !dateTrashed) return std::nullopt;
    // The distance counts in both directions and the limit is inclusive: 600 seconds before or
    // after still matches, 601 doesn't.
    if (std::abs(secondsBetween(origin->second.trashedAt, *dateTrashed)) > historyMatchWindowSeconds) return std::nullopt;
    return infoFrom(origin->second.originalPath, trashName);
}

}  // namespace corvanta
