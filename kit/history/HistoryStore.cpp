#include "kit/history/HistoryStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

constexpr std::size_t maximumHistoryBytes = std::size_t{256} << 20;

// Pretty-printed with sorted keys (the JSON object keeps its members sorted); text that is not
// UTF-8 (a tool's output kept as an error text) is written with replacement characters.
std::string encoded(const std::vector<UninstallRecord>& records) {
    return Json(records).dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

HistoryStore::HistoryStore(std::optional<FileURL> historyURL)
    : historyURL_(historyURL ? std::move(*historyURL) : defaultHistoryURL()) {
    load();
}

FileURL HistoryStore::defaultHistoryURL() {
    return FileURL::directory(homeFolder()).appending("Library/Application Support/Corvanta/history.json");
}

void HistoryStore::load() {
    auto bytes = readFile(historyURL_.path, maximumHistoryBytes);
    if (!bytes) {
        const int code = bytes.error().code;
        unreadableFileOnDisk_ = code != ENOENT && code != ENOTDIR;
        foundUnreadableFile_ = unreadableFileOnDisk_;
        return;
    }
    // Element by element: a document of the whole file would take many times its size.
    auto decoded = decodeJsonArray<UninstallRecord>(bytes.value(), maximumHistoryBytes);
    if (!decoded) {
        unreadableFileOnDisk_ = true;
        foundUnreadableFile_ = true;
        return;
    }
    std::vector<UninstallRecord> records = std::move(decoded).value();
    std::stable_sort(records.begin(), records.end(),
                     [](const UninstallRecord& a, const UninstallRecord& b) { return a.createdAt > b.createdAt; });
    records_ = std::move(records);
}

bool HistoryStore::save(const std::vector<UninstallRecord>& records) {
    if (!createDirectories(paths::deletingLastPathComponent(historyURL_.path))) return false;
    if (unreadableFileOnDisk_) {
        if (!setUnreadableFileAside(historyURL_.path)) return false;
        unreadableFileOnDisk_ = false;
    }
    return writeFileAtomically(historyURL_.path, encoded(records)).ok();
}

void HistoryStore::publish(std::vector<UninstallRecord> records) {
    records_ = std::move(records);
    if (observer_) observer_(records_);
}

bool HistoryStore::append(UninstallRecord record) {
    std::vector<UninstallRecord> records = records_;
    records.insert(records.begin(), std::move(record));
    const bool saved = save(records);
    publish(std::move(records));
    return saved;
}

void HistoryStore::deleteRecord(const std::string& givenID) {
    const std::string id = canonicalUuidString(givenID);
    std::vector<UninstallRecord> records = records_;
    if (std::erase_if(records, [&id](const UninstallRecord& record) { return record.id == id; }) == 0) return;
    if (save(records)) publish(std::move(records));
}

void HistoryStore::clear() {
    if (records_.empty()) return;
    if (save({})) publish({});
}

bool HistoryStore::setFollowUp(const std::string& givenID, const AnalysisSnapshot& snapshot) {
    const std::string id = canonicalUuidString(givenID);
    const auto found = std::find_if(records_.begin(), records_.end(),
                                    [&id](const UninstallRecord& record) { return record.id == id; });
    if (found == records_.end()) return false;
    std::vector<UninstallRecord> records = records_;
    records[static_cast<std::size_t>(found - records_.begin())].followUpSnapshot = snapshot;
    if (!save(records)) return false;
    publish(std::move(records));
    return true;
}

}  // namespace corvanta
