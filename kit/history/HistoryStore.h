#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/UninstallRecord.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// The uninstall history: UninstallRecords in one JSON file, newest first. Whole-file rewrites,
// quiet failure. Use from one thread at a time; the observer is called on that thread after every
// change of `records()`.
//
// Every save takes a lock (flock on ".history.lock" beside the file), reads the file again and
// applies its change to what it finds there, so that two processes never drop each other's
// records; a record id stands at most once. Records whose save failed are kept in memory and
// written by the next save that succeeds.
//
// A file that exists but cannot be read or decoded reads as an empty history; before the first
// save over it, it is renamed aside once ("history.json.unreadable-<UTC date and time>") so that
// its records are never overwritten.
class HistoryStore {
public:
    using Observer = std::function<void(const std::vector<UninstallRecord>&)>;

    // Loads the file at once; writes nothing. No URL means defaultHistoryURL().
    explicit HistoryStore(std::optional<FileURL> historyURL = std::nullopt);

    // ~/Library/Application Support/Corvanta/history.json of the current user.
    static FileURL defaultHistoryURL();

    const std::vector<UninstallRecord>& records() const { return records_; }
    const FileURL& fileURL() const { return historyURL_; }
    // The file existed at load but could not be read or decoded: it is kept aside, never overwritten.
    bool foundUnreadableFile() const { return foundUnreadableFile_; }
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Puts the record first, whatever its date, and keeps it in memory even when the save fails.
    // A record whose id is in the history already is not added again. True when the history file
    // holds the record afterwards.
    bool append(UninstallRecord record);
    // Adds the record as append does when no record has its id; else adds to that record the
    // operations of items (by original URL) it does not name yet, with their findings. True when
    // the history file holds all of it afterwards. When the save fails, a record held in memory
    // only grows there; one in the file stays as it was.
    bool merge(UninstallRecord record);
    // Whether the record with this id is held in memory only, its save having failed.
    bool isUnsaved(const std::string& id) const { return unsavedIDs_.contains(id); }
    // Removes every record with this id. When the save fails the records stay as they were.
    void deleteRecord(const std::string& id);
    // Removes every record shown (those another process added meanwhile stay). When the save fails
    // the records stay as they were.
    void clear();
    // Stores the snapshot in the first record with this id; true when it was saved. When the save
    // fails the record stays as it was.
    bool setFollowUp(const std::string& id, const AnalysisSnapshot& snapshot);

private:
    void load();
    // Under the lock: the records on disk with this store's unsaved ones in front, changed by
    // `change` (false: nothing to write), then written. The written list, or none when not saved.
    std::optional<std::vector<UninstallRecord>> save(
        const std::function<bool(std::vector<UninstallRecord>&)>& change);
    std::optional<std::vector<UninstallRecord>> recordsOnDisk();
    void publish(std::vector<UninstallRecord> records);

    FileURL historyURL_;
    std::vector<UninstallRecord> records_;
    std::set<std::string> unsavedIDs_;
    Observer observer_;
    bool unreadableFileOnDisk_ = false;
    bool foundUnreadableFile_ = false;
};

}  // namespace corvanta
