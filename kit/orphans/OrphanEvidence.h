#pragma once

#include <cstdint>
#include <string>

#include "kit/records/MatchEvidence.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {

// Evidence made by the orphan scan: each entry gets a new id.
inline MatchEvidence orphanEvidence(EvidenceKind kind, std::string explanation, std::int64_t weight = 0) {
    return MatchEvidence{makeUuidString(), kind, std::move(explanation), weight};
}

}  // namespace corvanta
