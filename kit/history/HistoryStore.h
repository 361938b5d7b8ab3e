#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/UninstallRecord.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// The uninstall history: UninstallRecords in one JSON file, newest first. Whole-file rewrites,
// no lock (the application is the only writer), quiet failure. Use from one thread at a time;
// the observer is called on that thread after every change of `records()`.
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
    // True when it was saved.
    bool append(UninstallRecord record);
    // Removes every record with this id. When the save fails the records stay as they were.
    void deleteRecord(const std::string& id);
    // Empties a non-empty history. When the save fails the records stay as they were.
    void clear();
    // Stores the snapshot in the first record with this id; true when it was saved. When the save
    // fails the record stays as it was.
    bool setFollowUp(const std::string& id, const AnalysisSnapshot& snapshot);

private:
    void load();
    bool save(const std::vector<UninstallRecord>& records);
    void publish(std::vector<UninstallRecord> records);

    FileURL historyURL_;
    std::vector<UninstallRecord> records_;
    Observer observer_;
    bool unreadableFileOnDisk_ = false;
    bool foundUnreadableFile_ = false;
};

}  // namespace corvanta
