#include "kit/trash/PutBackStore.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/FileURL.h"
#include "platform/text/ByteOrder.h"

namespace corvanta {
namespace {

constexpr std::string_view dataVolumePrefix = "System/Volumes/Data/";
constexpr std::string_view dataVolume = "System/Volumes/Data";

std::string trimmingTrailingSlashes(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

void PutBackCollector::add(DSRecord&& record) {
    if (!record.stringValue || !wants(record.structId)) return;
    if (record.structId == "ptbL")
        rawParents_.emplace_back(std::move(record.filename), rawParentText(*record.stringValue));
    else
        originalNames_[std::move(record.filename)] = std::move(*record.stringValue);
}

SharedText PutBackCollector::rawParentText(const std::string& text) {
    // Items trashed together follow one another and share their folder: the last text is tried first.
    if (!rawParents_.empty() && rawParents_.back().second.str() == text) return rawParents_.back().second;
    if (const auto held = rawTexts_.find(text); held != rawTexts_.end()) return held->second;
    const SharedText shared(text);
    rawTexts_.emplace(text, shared);
    return shared;
}

void PutBackCollector::settleRawParents() {
    const auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
    // A .DS_Store lists its records in nearly this order already.
    if (!std::is_sorted(rawParents_.begin(), rawParents_.end(), byName))
        text::stableSortByBytes(rawParents_, [](const auto& parent) -> const std::string& { return parent.first; });
    std::size_t kept = 0;
    for (std::size_t index = 0; index < rawParents_.size(); ++index) {
        const bool replacedLater =
            index + 1 < rawParents_.size() && rawParents_[index + 1].first == rawParents_[index].first;
        if (replacedLater) continue;
        if (kept != index) rawParents_[kept] = std::move(rawParents_[index]);
        ++kept;
    }
    rawParents_.erase(rawParents_.begin() + static_cast<std::ptrdiff_t>(kept), rawParents_.end());
}

PutBackMap PutBackCollector::take(const std::string& volumeRoot) {
    settleRawParents();
    PutBackMap result;
    result.reserve(rawParents_.size());
    for (auto& [name, rawParent] : rawParents_) {
        auto originalName = originalNames_.extract(name);
        std::string original = originalName ? std::move(originalName.mapped()) : name;
        PutBackInfo info{name, PutBackStore::normalizeParent(rawParent, volumeRoot), std::move(original)};
        result.emplace(std::move(name), std::move(info));
    }
    rawParents_ = {};
    rawTexts_.clear();
    originalNames_.clear();
    return result;
}

PutBackParentMap PutBackCollector::takeParents(const std::string& volumeRoot) {
    settleRawParents();
    // Each distinct folder is resolved once, and its text shared by all of its items. A raw text is
    // held once (rawParentText), so it is known by its address, and neighbours mostly share it.
    std::unordered_map<const std::string*, SharedText> resolved;
    const std::string* lastRaw = nullptr;
    std::optional<SharedText> lastResolved;
    for (auto& [name, parent] : rawParents_) {
        const std::string* raw = &parent.str();
        if (raw != lastRaw) {
            auto folder = resolved.find(raw);
            if (folder == resolved.end())
                folder = resolved.emplace(raw, PutBackStore::normalizeParent(parent, volumeRoot)).first;
            lastRaw = raw;
            lastResolved = folder->second;
        }
        parent = *lastResolved;
    }
    rawTexts_.clear();
    originalNames_.clear();
    return std::exchange(rawParents_, {});
}

PutBackMap PutBackStore::resolve(const std::vector<DSRecord>& records, const std::string& volumeRoot) {
    PutBackCollector collector;
    for (const auto& record : records) collector.add(DSRecord(record));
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
    if (atRoot || !relative.empty()) folder.append("/").append(relative);
    return folder;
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
    if (std::abs(secondsBetween(origin->second.trashedAt, *dateTrashed)) > historyMatchWindowSeconds) return std::nullopt;
    return infoFrom(origin->second.originalPath, trashName);
}

}  // namespace corvanta
