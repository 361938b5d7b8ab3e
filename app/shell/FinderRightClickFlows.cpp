/*
 * Builds two callbacks that share one Pending record, kept alive by their shared_ptr copies. While
 * a switch-on is under way, checks queue there instead of going to the finder.
 */
#include "app/shell/FinderRightClickFlows.h"

#include <memory>
#include <utility>
#include <vector>

namespace corvanta {

FinderRightClickFlows finderRightClickFlows(const FinderRightClick& finder) {
    struct Pending {
        int switchingOn = 0;
        std::vector<FinderRightClick::Completion> checks;
    };
    auto pending = std::make_shared<Pending>();
    FinderRightClickFlows flows;
    flows.checkEnabled = [&finder, pending](FinderRightClick::Completion answer) {
        if (pending->switchingOn > 0) pending->checks.push_back(std::move(answer));
        else finder.checkEnabled(std::move(answer));
    };
    flows.openSystemSettings = [&finder, pending] {
        // A count, not a flag: with two overlapping switch-ons, the first completion lowers 2 to 1
        // and returns, and the second releases the queue.
        ++pending->switchingOn;
        finder.openSystemSettings([&finder, pending](std::optional<bool>) {
            if (--pending->switchingOn > 0) return;
            // The list is emptied before the loop, so an answer that queues another check cannot
            // change the vector being walked.
            for (auto& answer : std::exchange(pending->checks, {})) finder.checkEnabled(std::move(answer));
        });
    };
    return flows;
}

}  // namespace corvanta
