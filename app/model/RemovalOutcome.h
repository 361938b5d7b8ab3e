#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/analysis/TrashOperation.h"

namespace corvanta {

// What one removal did, as the removal result card shows it.
struct RemovalOutcome {
    std::vector<TrashOperation> operations{};  // in the order of the uninstall record
    std::optional<std::string> backgroundNote{};  // set when a registered background service was paused

    friend bool operator==(const RemovalOutcome&, const RemovalOutcome&) = default;
};

}  // namespace corvanta
