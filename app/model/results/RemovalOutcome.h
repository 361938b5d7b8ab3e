#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/records/TrashOperation.h"

namespace corvanta {

// Where a removal's uninstall record stands: in the history file; held, with the removal's journal
// on disk, until the history file can be written; or neither.
enum class RecoveryRecord { saved, waitingForHistoryFile, notKept };

// What one removal did, as the removal result card shows it.
struct RemovalOutcome {
    std::vector<TrashOperation> operations{};  // in the order of the uninstall record
    std::optional<std::string> backgroundNote{};  // set when a registered background service was paused
    RecoveryRecord record = RecoveryRecord::notKept;
    std::string recordID{};  // the uninstall record's id, so the card follows its save

    // The operations that succeeded.
    int moved() const;
    // The sentence for the card and the status line.
    std::string summary() const;
    // The operations that did not succeed, in their order.
    std::vector<TrashOperation> failures() const;
    bool needsFullDiskAccess() const;
    bool needsAdministrator() const;

    friend bool operator==(const RemovalOutcome&, const RemovalOutcome&) = default;
};

}  // namespace corvanta
