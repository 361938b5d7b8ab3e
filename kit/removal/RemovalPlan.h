#pragma once

#include <vector>

#include "kit/records/FileFinding.h"

namespace corvanta {

// The order in which findings go to the Trash.
namespace RemovalPlan {

// Launch agents, launch daemons and helpers first, the application bundle last, everything else
// between; within a group by path in Unicode scalar order after canonical composition. Stable:
// canonically equal paths keep their input order.
std::vector<FileFinding> ordered(std::vector<FileFinding> findings);

}  // namespace RemovalPlan
}  // namespace corvanta
