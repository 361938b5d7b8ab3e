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

constexpr const char* lockFileName = ".history.lock";

bool containsID(const std::vector<UninstallRecord>& records, const std::string& id) {
    return std::any_of(records.begin(), records.end(), [&id](const UninstallRecord& record) { return record.id == id; });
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
    auto records = recordsOnDisk();
    foundUnreadableFile_ = !records;
    if (records) records_ = std::move(*records);
}

std::optional<std::vector<UninstallRecord>> HistoryStore::recordsOnDisk() {
    auto bytes = readFile(historyURL_.path, maximumHistoryBytes);
    if (!bytes) {
        const int code = bytes.error().code;
        unreadableFileOnDisk_ = code != ENOENT && code != ENOTDIR;
        if (unreadableFileOnDisk_) return std::nullopt;
        return std::vector<UninstallRecord>{};
    }
    // Element by element: a document of the whole file would take many times its size.
    auto decoded = decodeJsonArray<UninstallRecord>(bytes.value(), maximumHistoryBytes);
    unreadableFileOnDisk_ = !decoded;
    if (!decoded) return std::nullopt;
    std::vector<UninstallRecord> records = std::move(decoded).value();
    std::stable_sort(records.begin(), records.end(),
                     [](const UninstallRecord& a, const UninstallRecord& b) { return a.createdAt > b.createdAt; });
    return records;
}

std::optional<std::vector<UninstallRecord>> HistoryStore::save(
    const std::function<bool(std::vector<UninstallRecord>&)>& change) {
    const std::string folder = paths::deletingLastPathComponent(historyURL_.path);
    if (!createDirectories(folder)) return std::nullopt;
    const auto lock = FileLock::acquire(paths::appendingPathComponent(folder, lockFileName));
    if (!lock) return std::nullopt;
    // A file that cannot be read leaves what this store holds as the best knowledge of the history.
    auto onDisk = recordsOnDisk();
    std::vector<UninstallRecord> records = onDisk ? std::move(*onDisk) : records_;
    std::vector<UninstallRecord> unsaved;
    for (const auto& record : records_) {
        if (unsavedIDs_.contains(record.id) && !containsID(records, record.id)) unsaved.push_back(record);
    }
    records.insert(records.begin(), unsaved.begin(), unsaved.end());
    if (!change(records)) return std::nullopt;
    if (unreadableFileOnDisk_) {
        if (!setUnreadableFileAside(historyURL_.path)) return std::nullopt;
        unreadableFileOnDisk_ = false;
    }
    if (!writeFileAtomically(historyURL_.path, encoded(records))) return std::nullopt;
    unsavedIDs_.clear();
    return records;
}

void HistoryStore::publish(std::vector<UninstallRecord> records) {
    records_ = std::move(records);
    if (observer_) observer_(records_);
}

bool HistoryStore::append(UninstallRecord record) {
    auto saved = save([&record](std::vector<UninstallRecord>& records) {
        if (!containsID(records, record.id)) records.insert(records.begin(), record);
        return true;
    });
    if (saved) {
        publish(std::move(*saved));
        return true;
    }
    std::vector<UninstallRecord> records = records_;
    if (!containsID(records, record.id)) {
        unsavedIDs_.insert(record.id);
        records.insert(records.begin(), std::move(record));
    }
    publish(std::move(records));
    return false;
}

namespace {

// Adds to `record` what `addition` names that it does not.
void grow(UninstallRecord& record, const UninstallRecord& addition) {
    for (const auto& operation : addition.operations) {
        const bool named = std::any_of(record.operations.begin(), record.operations.end(), [&](const TrashOperation& held) {
            return held.originalURL == operation.originalURL;
        });
        if (!named) record.operations.push_back(operation);
    }
    auto& findings = record.preRemovalSnapshot.findings;
    for (const auto& finding : addition.preRemovalSnapshot.findings) {
        if (std::none_of(findings.begin(), findings.end(), [&](const FileFinding& held) { return held.url == finding.url; }))
            findings.push_back(finding);
    }
}

UninstallRecord* recordWithID(std::vector<UninstallRecord>& records, const std::string& id) {
    const auto found =
        std::find_if(records.begin(), records.end(), [&id](const UninstallRecord& record) { return record.id == id; });
    return found == records.end() ? nullptr : &*found;
}

}  // namespace

bool HistoryStore::merge(UninstallRecord record) {
    auto saved = save([&record](std::vector<UninstallRecord>& records) {
        if (UninstallRecord* held = recordWithID(records, record.id))
            grow(*held, record);
        else
            records.insert(records.begin(), record);
        return true;
    });
    if (saved) {
        publish(std::move(*saved));
        return true;
    }
    std::vector<UninstallRecord> records = records_;
    UninstallRecord* held = recordWithID(records, record.id);
    if (held && !isUnsaved(record.id)) return false;
    if (held) {
        grow(*held, record);
    } else {
        unsavedIDs_.insert(record.id);
        records.insert(records.begin(), std::move(record));
    }
    publish(std::move(records));
    return false;
}

void HistoryStore::deleteRecord(const std::string& givenID) {
    const std::string id = canonicalUuidString(givenID);
    if (!containsID(records_, id)) return;
    auto saved = save([&id](std::vector<UninstallRecord>& records) {
        std::erase_if(records, [&id](const UninstallRecord& record) { return record.id == id; });
        return true;
    });
    if (saved) publish(std::move(*saved));
}

void HistoryStore::clear() {
    if (records_.empty()) return;
    std::set<std::string> shown;
    for (const auto& record : records_) shown.insert(record.id);
    auto saved = save([&shown](std::vector<UninstallRecord>& records) {
        std::erase_if(records, [&shown](const UninstallRecord& record) { return shown.contains(record.id); });
        return true;
    });
    if (saved) publish(std::move(*saved));
}

bool HistoryStore::setFollowUp(const std::string& givenID, const AnalysisSnapshot& snapshot) {
    const std::string id = canonicalUuidString(givenID);
    if (!containsID(records_, id)) return false;
    auto saved = save([&id, &snapshot](std::vector<UninstallRecord>& records) {
        const auto found = std::find_if(records.begin(), records.end(),
                                        [&id](const UninstallRecord& record) { return record.id == id; });
        if (found == records.end()) return false;
        found->followUpSnapshot = snapshot;
        return true;
    });
    if (!saved) return false;
    publish(std::move(*saved));
    return true;
}

}  // namespace corvanta
