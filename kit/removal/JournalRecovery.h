#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/records/UninstallRecord.h"
#include "kit/removal/RemovalJournal.h"
#include "platform/volumes/MountTable.h"

namespace corvanta {

// Turns the journals that removals cut short left beside the history into records of what the disk
// shows. Each item is judged on its own: moved, when nothing stands at its origin any more and an
// entry with its identity (device and inode) stands directly in one of the user's Trash folders on
// its device; not moved, when nothing can move it any more; or pending, while the volume that held
// it is away or the process its batch was handed to still runs. Nothing else a journal says is
// believed, so a forged journal can name only items that really are in the Trash, coming from
// places that are empty.
// Journals that a running removal holds locked are skipped. Once the history holds a record, its
// journal keeps only what is still to be judged (its pending items and what was not read yet), or,
// when there is no room to rewrite it, has the lines of what was judged marked where they stand;
// so a later recovery gives the same record id again holding only what it judged since: what the
// user deleted from the history meanwhile is not brought back.
// Bounded: a number of files per call (the smallest first), bytes per journal and in all; what is
// over a cap waits for the next call, which the caller makes at once when `moreToRead`, so a
// journal of any size is read whole within one start. A journal whose header is not one of ours,
// or that is not the user's own file, is set aside once ("<name>.unreadable-<date>") and never read
// again; an item line that cannot be used is skipped. Runs off the main thread.
struct JournalRecovery {
    struct Limits {
        std::size_t journals = 1024;                         // files examined per call
        std::size_t bytesPerJournal = std::size_t{64} << 20;  // read of one journal
        std::size_t bytes = std::size_t{128} << 20;          // read in all; the rest waits for the next call
        std::size_t intentsPerJournal = 100'000;
        std::size_t trashEntries = 1'000'000;  // entries of one Trash folder searched by identity
    };

    // What recovery asks of the system.
    struct Sources {
        // The user's Trash folders (the home Trash and each volume's .Trashes/<uid>); asked at most
        // once, and only when some journal names an item that left its origin.
        std::function<std::vector<std::string>()> trashFolders;
        // The file systems mounted now; none when that cannot be told, and then every volume counts
        // as present.
        std::function<std::optional<std::vector<MountEntry>>()> mountTable = [] { return readMountTable(); };
    };

    // What a journal keeps once its record is in the history: `head`, then its own bytes from
    // `unreadFrom` on, then `tail`.
    struct Rest {
        std::string head;
        std::optional<std::uint64_t> unreadFrom;
        std::string tail;
    };

    // The record of what a journal shows moved since it was last recorded: to be saved in the
    // history (added, or grown by the items it does not name yet), then `recorded`.
    struct Recovered {
        UninstallRecord record;
        // Locked by this process until `recorded`.
        std::shared_ptr<RemovalJournal> journal;
        // None: nothing is left to judge.
        std::optional<Rest> rest;
        // Where the lines of the items judged start, every line of each: marked in place when the
        // journal cannot be rewritten, so that no later judgement counts them again.
        std::vector<std::uint64_t> judgedLines;

        // Once the history file holds the record: the journal goes, or keeps only its rest, or
        // (no room for either) has its judged lines marked, and is let go. False when none of these
        // could be written: the journal then stays locked as it was, to be tried again, and
        // whatever it recorded would be judged again were it let go.
        bool recorded();
    };

    struct Outcome {
        std::vector<Recovered> recovered;  // oldest first
        // Some journal waits on a batch whose process still runs: worth judging again once it ends.
        bool awaitsRunningBatch = false;
        // Some journal or part of one was left for another call, and this call judged something, so
        // that another call, once these are recorded, makes progress.
        bool moreToRead = false;
    };

    // Whether `folder` holds any journal at all: one listing, cheap enough for the main thread.
    static bool anyLeft(const std::string& folder);

    // Journals whose items are all judged and that name nothing moved are removed here.
    static Outcome recover(const std::string& folder, const Sources& sources, const Limits& limits);
    static Outcome recover(const std::string& folder, const Sources& sources) {
        return recover(folder, sources, Limits{});
    }
};

}  // namespace corvanta
