#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/TrashOperation.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/ProcessStamp.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// A removal's moves, in a file beside the history, so that a removal cut short by a killed process
// still leaves a record of what went to the Trash. The first line names the record the removal
// becomes and holds the pre-removal snapshot without its findings; then each item's intent (its
// standardized origin, identity and finding, synced to disk before the item moves) and, after a
// move, the name it got in the Trash. The first line stays small however many items the removal has.
// A batch handed to another process also names, before it is waited for, the process that runs
// it. The journal is locked (flock) for as long as this object lives, so that no other process
// takes a running removal's journal for a left-over one; it appears under its name only once
// locked and headed. Recovery (JournalRecovery) reads what the disk shows.
class RemovalJournal {
public:
    // Starts a journal in `folder` (created when missing) for the record `recordID`; nothing when
    // it cannot be written.
    static std::shared_ptr<RemovalJournal> start(const std::string& folder, const std::string& recordID,
                                                 const AnalysisSnapshot& preRemoval, Date startedAt);

    // Before one item moves: its origin and identity, synced. An item that is not there is left out.
    // The journal methods may be called from any thread, one call at a time.
    void recordIntent(const FileURL& url);
    // Before a batch is handed to another process that moves it: every item's intent, one sync.
    // The batch's number, for recordRunner.
    std::size_t recordBatch(const std::vector<FileURL>& urls);
    // The process that runs batch `batch`, synced before the process is let go on: while it runs,
    // the batch's items may still move.
    void recordRunner(std::size_t batch, const ProcessStamp& runner);
    // After a move: the name the item got in the Trash. Failed operations moved nothing.
    void recordMove(const TrashOperation& operation);
    // The record is in the history: the journal goes, then its lock. One that cannot be removed is
    // emptied, which takes no room. False when neither could be done.
    bool finish();
    // Part of it is in the history: the journal is replaced by `head`, its own bytes from `unreadFrom`
    // on (none: nothing of them), then `tail`, and stays locked. False when that could not be
    // written; the journal is then as it was.
    bool keepOnly(const std::string& head, std::optional<std::uint64_t> unreadFrom, const std::string& tail);
    // Where the journal cannot be rewritten: the lines starting at `lineStarts` are marked judged
    // where they stand (their first byte becomes `judgedMark`, which no reader takes for an item),
    // synced. Takes no room on a file system that overwrites in place. False when it could not be
    // written.
    bool markJudged(const std::vector<std::uint64_t>& lineStarts);

    const std::string& recordID() const { return recordID_; }
    const std::string& path() const { return path_; }

    static constexpr const char* namePrefix = "removal-journal-";
    static constexpr const char* nameSuffix = ".jsonl";
    static constexpr char judgedMark = '#';

    // A hidden file that a journal's writer makes and locks before it shows it under a journal's name
    // (a new journal, or one's rewrite): one a killed process left is unlocked.
    static bool isHiddenWriteName(std::string_view name);

    // A journal this process holds locked: a new one, or a left-over one that recovery took over.
    RemovalJournal(UniqueFd lockedFd, std::string path, std::string recordID)
        : fd_(std::move(lockedFd)), path_(std::move(path)), recordID_(std::move(recordID)) {}

private:
    void recordIntents(const std::vector<FileURL>& urls, std::size_t batch);
    bool writeLines(const std::string& lines, bool sync);

    std::mutex mutex_;
    UniqueFd fd_;
    std::string path_;
    std::string recordID_;
    std::size_t batches_ = 0;
    // The pre-removal findings by standardized path, each written with its item's intent.
    std::unordered_map<std::string, FileFinding> findings_;
};

}  // namespace corvanta
