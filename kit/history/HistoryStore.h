#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/UninstallRecord.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// The uninstall history: UninstallRecords in one JSON file, newest first. Whole-file rewrites,
// quiet failure. Use from one thread at a time; the observer is called on that thread after every
// change of `records()`. Every call reads or writes the whole file: the application calls it off
// its main thread.
//
// Every save takes a lock (flock on ".history.lock" beside the file), waiting at most `lockWait`
// for it, reads the file again and applies its change to what it finds there, so that two
// processes never drop each other's records; a record id stands at most once. The file as this
// store last read or wrote it (the same file, size and modification time) is not decoded again:
// what it holds is in memory. The file is written record by record, each long list element by
// element. Records whose save failed are kept in memory and written by the next save that succeeds.
//
// A file that reads whole but does not decode reads as an empty history; before the first save
// over it, it is renamed aside once ("history.json.unreadable-<UTC date and time>") so that its
// records are never overwritten. A file that cannot be read (too many open files, an I/O error)
// is left as it is: nothing is saved over it until it reads again.
class HistoryStore {
public:
    using Observer = std::function<void(const std::vector<UninstallRecord>&)>;
    static constexpr std::chrono::milliseconds defaultLockWait{1000};

    // Loads the file at once; writes nothing. No URL means defaultHistoryURL().
    explicit HistoryStore(std::optional<FileURL> historyURL = std::nullopt,
                          std::chrono::milliseconds lockWait = defaultLockWait);

    // ~/Library/Application Support/Corvanta/history.json of the current user.
    static FileURL defaultHistoryURL();

    const std::vector<UninstallRecord>& records() const { return *records_; }
    // The same list, shared: a list handed out never changes; every change makes a new one.
    std::shared_ptr<const std::vector<UninstallRecord>> sharedRecords() const { return records_; }
    const FileURL& fileURL() const { return historyURL_; }
    // The file existed at load but did not decode: it is kept aside, never overwritten.
    bool foundUnreadableFile() const { return foundUnreadableFile_; }
    // The file could not be read at the last load and has not been read since.
    bool couldNotReadFile() const { return couldNotReadFile_; }
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Reads the file again after it could not be read; the records held in memory only stay in
    // front. True when it was read.
    bool reload();

    // Puts the record first, whatever its date, and keeps it in memory even when the save fails.
    // A record whose id is in the history already is not added again. True when the history file
    // holds the record afterwards.
    bool append(UninstallRecord record);
    // Adds the record as append does when no record has its id; else adds to that record the
    // operations of items (by original URL) it does not name yet, with their findings. True when
    // the history file holds all of it afterwards. When the save fails, a record held in memory
    // only grows there; one in the file stays as it was.
    bool merge(const UninstallRecord& record);
    // Whether the record with this id is held in memory only, its save having failed.
    bool isUnsaved(const std::string& id) const { return unsavedIDs_.contains(id); }
    const std::set<std::string>& unsavedIDs() const { return unsavedIDs_; }
    // Writes the records held in memory only; true when none is left unsaved.
    bool saveUnsaved();
    // Removes every record with this id. When the save fails the records stay as they were.
    void deleteRecord(const std::string& id);
    // Removes every record whose id is among `ids`. When the save fails the records stay as they were.
    void deleteRecords(const std::set<std::string>& ids);
    // Removes every record shown (those another process added meanwhile stay). When the save fails
    // the records stay as they were.
    void clear();
    // Stores the snapshot in the first record with this id; true when it was saved. When the save
    // fails the record stays as it was.
    bool setFollowUp(const std::string& id, const AnalysisSnapshot& snapshot);

private:
    enum class ReadFailure { malformed, cannotRead };
    // Tells one version of the file from another without reading it.
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    struct OnDisk {
        std::vector<UninstallRecord> records;  // newest first
        std::optional<FileStamp> stamp;        // none when the file changed while it was read
    };

    void load();
    // Under the lock: the records on disk with this store's unsaved ones in front, changed by
    // `change` (false: nothing to write), then written. The written list, or none when not saved.
    std::optional<std::vector<UninstallRecord>> save(
        const std::function<bool(std::vector<UninstallRecord>&)>& change);
    Result<OnDisk, ReadFailure> recordsOnDisk() const;
    // What the file holds when it is the one this store last read or wrote: the records held, less
    // those not saved, in the order a read gives.
    std::optional<OnDisk> knownRecordsOnDisk() const;
    std::optional<FileStamp> stampOfFile() const;
    // The records on disk with this store's unsaved ones in front.
    std::vector<UninstallRecord> withUnsavedInFront(std::vector<UninstallRecord> onDisk) const;
    void publish(std::vector<UninstallRecord> records);

    FileURL historyURL_;
    std::chrono::milliseconds lockWait_;
    std::shared_ptr<const std::vector<UninstallRecord>> records_ = std::make_shared<const std::vector<UninstallRecord>>();
    std::set<std::string> unsavedIDs_;
    // The file whose records `records_` holds (beside the unsaved ones).
    std::optional<FileStamp> knownFile_;
    Observer observer_;
    bool foundUnreadableFile_ = false;
    bool couldNotReadFile_ = false;
};

}  // namespace corvanta
