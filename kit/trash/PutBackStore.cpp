/*
 * Turns put-back records, or a recorded removal, into absolute parent folders and original names.
 * Records pass one at a time through add, which stores each distinct raw parent text once and
 * files the item's name under that text's number. take or takeParents then sorts the names,
 * resolves the texts against a volume root and resets the collector, so all records must be added
 * first. resolve runs that path over a ready vector, while applicableFallback uses the history map
 * alone and builds its answer through infoFrom.
 */
#include "kit/trash/PutBackStore.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/FileURL.h"

namespace corvanta {
namespace {

// The closing slash keeps a sibling such as "System/Volumes/Database" from matching; the bare
// folder is compared whole instead.
constexpr std::string_view dataVolumePrefix = "System/Volumes/Data/";
constexpr std::string_view dataVolume = "System/Volumes/Data";

std::string trimmingTrailingSlashes(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

PutBackCollector::PutBackCollector(Keeping keeping, std::size_t expectedItems) : keeping_(keeping) {
    // Names of Trash items average a few dozen bytes.
    rawParents_.reserve(expectedItems, expectedItems * 32);
}

void PutBackCollector::add(const DSRecord& record) {
    if (!record.stringValue || !wants(record.structId)) return;
    if (record.structId == "ptbL")
        rawParents_.add(record.filename, rawParentNumber(*record.stringValue));
    else
        originalNames_[record.filename] = *record.stringValue;
}

std::uint32_t PutBackCollector::rawParentNumber(const std::string& text) {
    // Items trashed together follow one another and share their folder: the last text is tried first.
    if (lastRaw_ < rawTexts_.size() && rawTexts_[lastRaw_] == text) return lastRaw_;
    // The number offered is the index the text is about to take, so this and the push_back below
    // must stay paired: a third distinct text gets 2 and lands in rawTexts_[2].
    auto [held, added] = rawNumbers_.try_emplace(text, static_cast<std::uint32_t>(rawTexts_.size()));
    if (added) rawTexts_.push_back(text);
    lastRaw_ = held->second;
    return lastRaw_;
}

PutBackMap PutBackCollector::take(const std::string& volumeRoot) {
    // Sorting also drops repeated names, so each name below is met once and extract cannot take an
    // original name that a later duplicate would need.
    rawParents_.sort();
    PutBackMap result;
    result.reserve(rawParents_.size());
    for (std::size_t index = 0; index < rawParents_.size(); ++index) {
        std::string trashName(rawParents_.name(index));
        auto originalName = originalNames_.extract(trashName);
        std::string original = originalName ? std::move(originalName.mapped()) : trashName;
        PutBackInfo info{trashName, PutBackStore::normalizeParent(rawTexts_[rawParents_.number(index)], volumeRoot),
                         std::move(original)};
        result.emplace(std::move(trashName), std::move(info));
    }
    *this = PutBackCollector(keeping_);
    return result;
}

PutBackParents PutBackCollector::takeParents(const std::string& volumeRoot) {
    rawParents_.sort();
    std::vector<SharedText> folders;
    folders.reserve(rawTexts_.size());
    // Folders keep the order of rawTexts_, so the numbers stored with the names index them
    // directly.
    for (const std::string& raw : rawTexts_) folders.emplace_back(PutBackStore::normalizeParent(raw, volumeRoot));
    PutBackParents parents(std::move(rawParents_), std::move(folders));
    *this = PutBackCollector(keeping_);
    return parents;
}

PutBackMap PutBackStore::resolve(const std::vector<DSRecord>& records, const std::string& volumeRoot) {
    PutBackCollector collector;
    for (const auto& record : records) collector.add(record);
    return collector.take(volumeRoot);
}

std::string PutBackStore::normalizeParent(const std::string& rawParent, const std::string& volumeRoot) {
    std::string_view root = volumeRoot;
    while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    const bool atRoot = root.empty() || root == "/";
    std::string_view relative = rawParent;
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    // The firmlinked data volume of the boot disk reads as the root itself.
    if (atRoot) {
        if (relative.starts_with(dataVolumePrefix))
            relative.remove_prefix(dataVolumePrefix.size());
        else if (relative == dataVolume)
            relative = {};
    }
    while (!relative.empty() && relative.back() == '/') relative.remove_suffix(1);
    std::string folder(atRoot ? std::string_view() : root);
    // On "/", "Users/me/Docs/" becomes "/Users/me/Docs" and an empty text becomes "/". On
    // "/Volumes/Disk", an empty text gives the mount point itself, without a trailing slash.
    if (atRoot || !relative.empty()) folder.append("/").append(relative);
    return folder;
}

std::optional<PutBackInfo> PutBackStore::infoFrom(const std::string& originalPath, std::string_view trashName) {
    const std::string parent = trimmingTrailingSlashes(paths::deletingLastPathComponent(originalPath));
    const std::string name = paths::lastPathComponent(originalPath);
    if (!parent.starts_with('/') || name.empty() || name == "/") return std::nullopt;
    return PutBackInfo{std::string(trashName), parent, name};
}

std::optional<PutBackInfo> PutBackStore::applicableFallback(std::string_view trashName,
                                                            std::optional<Date> dateTrashed,
                                                            const HistoryOriginMap& origins) {
    const auto origin = origins.find(trashName);
    if (origin == origins.end() || !dateTrashed) return std::nullopt;
    // The distance counts in both directions: 600 seconds before or after still applies, 601 does
    // not.
    if (std::abs(secondsBetween(origin->second.trashedAt, *dateTrashed)) > historyMatchWindowSeconds) return std::nullopt;
    return infoFrom(origin->second.originalPath, trashName);
}

}  // namespace corvanta
