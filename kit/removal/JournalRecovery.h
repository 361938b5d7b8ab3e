#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/records/UninstallRecord.h"
#include "kit/removal/RemovalJournal.h"

namespace corvanta {

// Turns the journals that removals cut short left beside the history into records of what the disk
// shows: an item counts as moved when nothing stands at its origin any more and an entry with its
// identity (device and inode) stands directly in one of the user's Trash folders on its device.
// Nothing else a journal says is believed, so a forged journal can name only items that really are
// in the Trash, coming from places that are empty.
// Journals that a running removal holds locked are skipped. Bounded: a number of files per call,
// bytes per journal and in all; a journal that is not one of ours is set aside once
// ("<name>.unreadable-<date>") and never read again. Runs off the main thread.
struct JournalRecovery {
    struct Limits {
        std::size_t journals = 1024;                         // files examined per call
        std::size_t bytesPerJournal = std::size_t{64} << 20;  // read of one journal
        std::size_t bytes = std::size_t{128} << 20;          // read in all; the rest waits for the next call
        std::size_t intentsPerJournal = 100'000;
        std::size_t trashEntries = 1'000'000;  // entries of one Trash folder searched by identity
    };

    // A journal that names moved items, still locked by this process: its record is to be saved
    // in the history (unless one with the same id is there already), then the journal finished.
    struct Recovered {
        UninstallRecord record;
        std::shared_ptr<RemovalJournal> journal;
    };

    // The user's Trash folders (the home Trash and each volume's .Trashes/<uid>); asked at most once,
    // and only when some journal names an item that left its origin.
    using TrashFolders = std::function<std::vector<std::string>()>;

    // Whether `folder` holds any journal at all: one listing, cheap enough for the main thread.
    static bool anyLeft(const std::string& folder);

    // Oldest first. Journals that name nothing that moved are removed here.
    static std::vector<Recovered> recover(const std::string& folder, const TrashFolders& trashFolders,
                                          const Limits& limits);
    static std::vector<Recovered> recover(const std::string& folder, const TrashFolders& trashFolders) {
        return recover(folder, trashFolders, Limits{});
    }
};

}  // namespace corvanta
