/*
 * Works out new Trash names by set difference and holds no state itself, so continuity rests on
 * nextBaseline coming back as known.
 */
#include "shared/TrashBaseline.h"

#include <algorithm>
#include <iterator>

namespace corvanta {

TrashBaselineStep advanceTrashBaseline(const std::set<std::string>& current, const std::set<std::string>& known,
                                       bool appRunning) {
    std::set<std::string> added;
    std::set_difference(current.begin(), current.end(), known.begin(), known.end(),
                        std::inserter(added, added.end()));
    if (added.empty()) return {current, {}};
    if (appRunning) {
        // With current {A, B} and known {A, C}, added is {B} and this leaves {A}: B stays new and
        // C is dropped.
        std::set<std::string> stillKnown;
        std::set_difference(current.begin(), current.end(), added.begin(), added.end(),
                            std::inserter(stillKnown, stillKnown.end()));
        return {std::move(stillKnown), {}};
    }
    return {current, std::move(added)};
}

}  // namespace corvanta
