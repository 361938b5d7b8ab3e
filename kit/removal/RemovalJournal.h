#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/TrashOperation.h"
#include "kit/records/UninstallRecord.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// A removal's moves as they finish, in a file beside the history, so that a removal cut short by a
// killed process still leaves a record of what went to the Trash. The first line holds the
// pre-removal snapshot, each later line one finished move; every line is one write(2) without a
// sync, so the journal survives a killed process, not a power loss.
class RemovalJournal {
public:
    // Starts a journal in `folder` (created when missing); nothing when it cannot be written.
    static std::shared_ptr<RemovalJournal> start(const std::string& folder, const AnalysisSnapshot& preRemoval,
                                                 Date startedAt);

    // Records one finished move; failed operations moved nothing and are left out. Callable from
    // any thread, one call at a time.
    void recordMove(const TrashOperation& operation);
    // The removal was recorded in the history: the journal goes.
    void finish();

    // A journal left behind by a removal that never finished, as an ordinary uninstall record of
    // the moves it names; `path` is the journal, to remove once the record is kept.
    struct Unfinished {
        UninstallRecord record;
        std::string path;
    };
    // Every journal left in `folder`, oldest first; unreadable ones are skipped and kept.
    static std::vector<Unfinished> unfinished(const std::string& folder);

    static constexpr const char* namePrefix = "removal-journal-";

private:
    RemovalJournal(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    bool writeLine(const std::string& line);

    UniqueFd fd_;
    std::string path_;
};

}  // namespace corvanta
