#pragma once

#include <set>
#include <string>

namespace corvanta {

// One look at the Trash: the names to remember as known, and the names to decide about now.
struct TrashBaselineStep {
    std::set<std::string> nextBaseline;
    std::set<std::string> toOffer;
    friend bool operator==(const TrashBaselineStep&, const TrashBaselineStep&) = default;
};

// Compares the ".app" names now in the Trash with those known so far. New names are offered
// only while the application is not running (its own watcher is in charge then); held-back
// names stay unknown so they come up again later. Names that left the Trash are forgotten.
TrashBaselineStep advanceTrashBaseline(const std::set<std::string>& current, const std::set<std::string>& known,
                                       bool appRunning);

}  // namespace corvanta
