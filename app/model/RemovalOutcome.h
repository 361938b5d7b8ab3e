#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/records/TrashOperation.h"

namespace corvanta {

// What one removal did, as the removal result card shows it.
struct RemovalOutcome {
    std::vector<TrashOperation> operations{};  // in the order of the uninstall record
    std::optional<std::string> backgroundNote{};  // set when a registered background service was paused
    bool recordSaved = false;  // whether the history kept the uninstall record on disk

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
