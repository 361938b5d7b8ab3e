#pragma once

#include <vector>

#include "kit/records/FileFinding.h"
#include "kit/analysis/FindingSort.h"

namespace corvanta::FindingArranger {

// A stable sort by the key's comparison; ties that the key cannot tell apart fall back to name
// and path as described per key, and otherwise keep their input order.
std::vector<FileFinding> arrange(std::vector<FileFinding> findings, FindingSortKey key, FindingSortDirection direction);

}  // namespace corvanta::FindingArranger
