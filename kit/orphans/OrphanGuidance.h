#pragma once

#include <string>
#include <vector>

#include "kit/records/FileFinding.h"

namespace corvanta {

// What the possible-orphans pane says about one group.
struct OrphanGuidanceSummary {
    int probablyLeftover = 0;
    int review = 0;
    int inUse = 0;
    std::string headline;
    std::vector<std::string> points;

    friend bool operator==(const OrphanGuidanceSummary&, const OrphanGuidanceSummary&) = default;
};

namespace OrphanGuidance {

OrphanGuidanceSummary summary(const std::vector<FileFinding>& findings);

}  // namespace OrphanGuidance

}  // namespace corvanta
