#pragma once

#include <cstddef>
#include <vector>

#include "kit/records/FileFinding.h"
#include "platform/foundation/Date.h"
#include "shared/SelfMovedApp.h"

namespace corvanta::SelfMoveRing {

// `ring` with one entry per application among `removed` appended, then trimmed from the oldest
// end to at most `cap` entries.
std::vector<SelfMovedApp> appending(std::vector<SelfMovedApp> ring, const std::vector<FileFinding>& removed, Date now,
                                    std::size_t cap);

}  // namespace corvanta::SelfMoveRing
