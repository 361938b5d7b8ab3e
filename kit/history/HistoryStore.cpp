/*
 * Keeps a list of records in memory beside a JSON file that other processes may write too. A
 * change runs through save, which takes a lock, starts from the file's present records with the
 * unsaved ones in front, applies the change and writes the file; the caller then publishes the
 * returned list to the observer. When saving fails, append and merge can keep a record in memory
 * under unsavedIDs_, and the next successful save writes it. A stamp of the file spares save the
 * decoding when nothing has touched the file since.
 */
#include "kit/history/HistoryStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <unordered_set>

#include "kit/history/HistoryText.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PieceWriting.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

// 268,435,456 bytes (256 MiB), the bound given both to the read and to the decoder.
constexpr std::size_t maximumHistoryBytes = std::size_t{256} << 20;

// A file of its own beside the history, so that replacing the history does not replace what is
// locked.
constexpr const char* lockFileName = ".history.lock";

bool containsID(const std::vector<UninstallRecord>& records, const std::string& id) {
    return std::any_of(records.begin(), records.end(), [&id](const UninstallRecord& record) { return record.id == id; });
}

// Stable, so records with equal createdAt keep the order they came in.
void sortNewestFirst(std::vector<UninstallRecord>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const UninstallRecord& a, const UninstallRecord& b) { return a.createdAt > b.createdAt; });
}

}  // namespace

HistoryStore::HistoryStore(std::optional<FileURL> historyURL, std::chrono::milliseconds lockWait)
    : historyURL_(historyURL ? std::move(*historyURL) : defaultHistoryURL()), lockWait_(lockWait) {
    load();
}

FileURL HistoryStore::defaultHistoryURL() {
    return FileURL::directory(homeFolder()).appending("Library/Application Support/Corvanta/history.json");
}

// Unlike reload, it tells no observer. On failure the records and the stamp stay as they were, and
// the two flags tell a file that does not read as a history from one that could not be read at
// all.
void HistoryStore::load() {
    auto onDisk = recordsOnDisk();
    foundUnreadableFile_ = !onDisk && onDisk.error() == ReadFailure::malformed;
    couldNotReadFile_ = !onDisk && onDisk.error() == ReadFailure::cannotRead;
    if (!onDisk) return;
    records_ = std::make_shared<const std::vector<UninstallRecord>>(std::move(onDisk.value().records));
    knownFile_ = onDisk.value().stamp;
}

// False means only that the file could not be read. A malformed file answers true, raises its flag
// and leaves the records held untouched; a good one replaces them, with unsaved records kept in
// front.
bool HistoryStore::reload() {
    auto onDisk = recordsOnDisk();
    if (!onDisk) {
        if (onDisk.error() == ReadFailure::cannotRead) return false;
        foundUnreadableFile_ = true;
        couldNotReadFile_ = false;
        return true;
    }
    couldNotReadFile_ = false;
    publish(withUnsavedInFront(std::move(onDisk.value().records)));
    knownFile_ = onDisk.value().stamp;
    return true;
}

// Replacing the file shows in the inode, rewriting it in place in the size or the modification
// time. The time is in nanoseconds: 2 s and 5 ns give 2,000,000,005.
std::optional<HistoryStore::FileStamp> HistoryStore::stampOfFile() const {
    struct stat info {};
    if (::stat(historyURL_.path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size,
                     std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Spares a read while the stamp still equals knownFile_: the records held, less the unsaved ones,
// then stand for the file's content. A missing file or an absent knownFile_ gives nothing, and the
// caller reads the file.
std::optional<HistoryStore::OnDisk> HistoryStore::knownRecordsOnDisk() const {
    const auto stamp = stampOfFile();
    if (!stamp || stamp != knownFile_) return std::nullopt;
    OnDisk known{{}, stamp};
    for (const auto& record : *records_) {
        if (!unsavedIDs_.contains(record.id)) known.records.push_back(record);
    }
    sortNewestFirst(known.records);
    return known;
}

Result<HistoryStore::OnDisk, HistoryStore::ReadFailure> HistoryStore::recordsOnDisk() const {
    const auto before = stampOfFile();
    auto bytes = readFile(historyURL_.path, maximumHistoryBytes);
    if (!bytes) {
        switch (bytes.error().code) {
            // No file yet is an empty history without a stamp, not a failure.
            case ENOENT:
            case ENOTDIR: return OnDisk{};
            // Too large, or not a regular file: it never reads as a history, however often it is read.
            case EFBIG:
            case EISDIR:
            case EINVAL: return fail(ReadFailure::malformed);
            // Out of descriptors or memory, an I/O error, no permission: the file may be good.
            default: return fail(ReadFailure::cannotRead);
        }
    }
    // Element by element: a document of the whole file would take many times its size.
    auto decoded = decodeJsonArray<UninstallRecord>(bytes.value(), maximumHistoryBytes);
    if (!decoded) return fail(ReadFailure::malformed);
    OnDisk onDisk{std::move(decoded).value(), before};
    sortNewestFirst(onDisk.records);
    // A file that changed during the read may not match either stamp, so none is kept and the next
    // save reads it again.
    if (stampOfFile() != before) onDisk.stamp.reset();
    return onDisk;
}

// Where both lists hold an id, the given copy wins, so no id is added twice. Given *records_
// itself, it adds nothing.
std::vector<UninstallRecord> HistoryStore::withUnsavedInFront(std::vector<UninstallRecord> onDisk) const {
    std::vector<UninstallRecord> unsaved;
    for (const auto& record : *records_) {
        if (unsavedIDs_.contains(record.id) && !containsID(onDisk, record.id)) unsaved.push_back(record);
    }
    onDisk.insert(onDisk.begin(), std::make_move_iterator(unsaved.begin()), std::make_move_iterator(unsaved.end()));
    return onDisk;
}

// Reading, changing and writing happen under one lock, so changes by other stores that take it are
// not overwritten. Nothing is returned when any step fails. On success the caller must publish the
// returned list: unsavedIDs_ and knownFile_ already describe it, while records_ is still the old
// one.
std::optional<std::vector<UninstallRecord>> HistoryStore::save(
    const std::function<bool(std::vector<UninstallRecord>&)>& change) {
    const std::string folder = paths::deletingLastPathComponent(historyURL_.path);
    if (!createDirectories(folder)) return std::nullopt;
    const auto lock = FileLock::acquireWithin(paths::appendingPathComponent(folder, lockFileName), lockWait_);
    if (!lock) return std::nullopt;
    auto known = knownRecordsOnDisk();
    auto onDisk = known ? Result<OnDisk, ReadFailure>(std::move(*known)) : recordsOnDisk();
    // A file that could not be read may hold good records: nothing is written over it.
    if (!onDisk && onDisk.error() == ReadFailure::cannotRead) return std::nullopt;
    const bool malformedOnDisk = !onDisk;
    // A file that does not decode leaves what this store holds as the best knowledge of the history.
    std::vector<UninstallRecord> records = withUnsavedInFront(onDisk ? std::move(onDisk.value().records) : *records_);
    // A change that answers false ends the save before anything on disk is set aside or written.
    if (!change(records)) return std::nullopt;
    if (malformedOnDisk) {
        // Comes before the write, which would otherwise replace the malformed file; if it cannot
        // be set aside, nothing is written.
        if (!setUnreadableFileAside(historyURL_.path)) return std::nullopt;
    }
    const auto written = writeFileAtomically(
        historyURL_.path, [&records](const PieceWriter& write) { return writeHistoryText(records, write); });
    if (!written) return std::nullopt;
    couldNotReadFile_ = false;
    // The list held the unsaved records before the change ran, so none is still waiting after the
    // write.
    unsavedIDs_.clear();
    // Under the lock still: nobody else has written it since.
    knownFile_ = stampOfFile();
    return records;
}

// Points records_ at a new vector instead of editing the old one, so whoever shares the earlier
// list still sees it unchanged. The observer runs after the switch, before this returns.
void HistoryStore::publish(std::vector<UninstallRecord> records) {
    records_ = std::make_shared<const std::vector<UninstallRecord>>(std::move(records));
    if (observer_) observer_(*records_);
}

// A record whose id is already listed is not added again, yet the answer is still true once the
// save succeeds. After a failed save a new record is shown and marked unsaved, and false says that
// it did not reach the disk.
bool HistoryStore::append(UninstallRecord record) {
    auto saved = save([&record](std::vector<UninstallRecord>& records) {
        if (!containsID(records, record.id)) records.insert(records.begin(), record);
        return true;
    });
    if (saved) {
        publish(std::move(*saved));
        return true;
    }
    std::vector<UninstallRecord> records = *records_;
    if (!containsID(records, record.id)) {
        unsavedIDs_.insert(record.id);
        records.insert(records.begin(), record);
    }
    publish(std::move(records));
    return false;
}

namespace {

// Adds to `held` the elements of `addition` whose key it does not hold yet, in one pass over each;
// the list grows once, by exactly what it takes.
template <typename Element, typename Key>
void addMissing(std::vector<Element>& held, const std::vector<Element>& addition, const Key& key) {
    std::unordered_set<std::string_view> keys;
    keys.reserve(held.size() + addition.size());
    for (const auto& element : held) keys.insert(key(element));
    std::vector<const Element*> missing;
    for (const auto& element : addition) {
        // The set also catches repeats within `addition`: {a, b} held and {b, c, c} added gives
        // {a, b, c}.
        if (keys.insert(key(element)).second) missing.push_back(&element);
    }
    keys.clear();  // it points into `held`, which may move now
    held.reserve(held.size() + missing.size());
    for (const Element* element : missing) held.push_back(*element);
}

// Adds to `record` what `addition` names that it does not: operations by origin, findings by URL.
void grow(UninstallRecord& record, const UninstallRecord& addition) {
    // An entry already held wins over one with the same path in `addition`; fields other than
    // these two lists stay as they are.
    addMissing(record.operations, addition.operations,
               [](const TrashOperation& operation) -> std::string_view { return operation.originalURL.path; });
    addMissing(record.preRemovalSnapshot.findings, addition.preRemovalSnapshot.findings,
               [](const FileFinding& finding) -> std::string_view { return finding.url.path; });
}

// The pointer leads into `records` and holds only until that vector grows or shrinks.
UninstallRecord* recordWithID(std::vector<UninstallRecord>& records, const std::string& id) {
    const auto found =
        std::find_if(records.begin(), records.end(), [&id](const UninstallRecord& record) { return record.id == id; });
    return found == records.end() ? nullptr : &*found;
}

}  // namespace

bool HistoryStore::merge(const UninstallRecord& record) {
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
    std::vector<UninstallRecord> records = *records_;
    UninstallRecord* held = recordWithID(records, record.id);
    // A record that is not marked unsaved is not grown in memory alone: a later save prefers the
    // file's copy of an id, and the additions could vanish unnoticed.
    if (held && !isUnsaved(record.id)) return false;
    if (held) {
        grow(*held, record);
    } else {
        unsavedIDs_.insert(record.id);
        records.insert(records.begin(), record);
    }
    publish(std::move(records));
    return false;
}

bool HistoryStore::saveUnsaved() {
    if (unsavedIDs_.empty()) return true;
    // A change that does nothing is enough, because save itself puts the unsaved records in front.
    auto saved = save([](std::vector<UninstallRecord>&) { return true; });
    if (!saved) return false;
    publish(std::move(*saved));
    return true;
}

void HistoryStore::deleteRecord(const std::string& id) { deleteRecords({canonicalUuidString(id)}); }

// Ids are compared exactly, so they must have the form the records hold; deleteRecord converts its
// own. If the save fails, the records stay both in memory and in the file.
void HistoryStore::deleteRecords(const std::set<std::string>& ids) {
    const bool anyHeld = std::any_of(records_->begin(), records_->end(),
                                     [&ids](const UninstallRecord& record) { return ids.contains(record.id); });
    if (!anyHeld) return;
    // Erases from the file's present list, so records another process added meanwhile survive.
    auto saved = save([&ids](std::vector<UninstallRecord>& records) {
        std::erase_if(records, [&ids](const UninstallRecord& record) { return ids.contains(record.id); });
        return true;
    });
    if (saved) publish(std::move(*saved));
}

// Deletes the ids held now instead of emptying the file: a record written by another process and
// not yet loaded here stays.
void HistoryStore::clear() {
    std::set<std::string> shown;
    for (const auto& record : *records_) shown.insert(record.id);
    deleteRecords(shown);
}

// False when the id is not held, has gone from the list being saved, or the save fails. Unlike
// append, it keeps nothing in memory after a failure, so the caller has to try again.
bool HistoryStore::setFollowUp(const std::string& givenID, const AnalysisSnapshot& snapshot) {
    const std::string id = canonicalUuidString(givenID);
    if (!containsID(*records_, id)) return false;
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
