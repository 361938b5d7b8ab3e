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
// Journals that a running removal holds locked are skipped; a journal with pending items stays, and
// a later recovery judges them and gives the same record again, with what it judged meanwhile.
// Bounded: a number of files per call, bytes per journal and in all; a journal over its cap stays
// for a later start, its record holding what was read. A journal whose header is not one of ours,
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

    // The record of what a journal shows moved so far: to be saved in the history (added, or
    // grown by the items it does not name yet), then the journal finished when it is held here.
    struct Recovered {
        UninstallRecord record;
        // Locked by this process; none when some item is pending and the journal stays.
        std::shared_ptr<RemovalJournal> journal;
    };

    struct Outcome {
        std::vector<Recovered> recovered;  // oldest first
        // Some journal waits on a batch whose process still runs: worth judging again once it ends.
        bool awaitsRunningBatch = false;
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
