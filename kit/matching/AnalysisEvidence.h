#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/records/AppIdentity.h"
#include "kit/records/MatchEvidence.h"

namespace corvanta::analysis {

// Evidence made now, with a new identifier.
MatchEvidence makeEvidence(EvidenceKind kind, std::string explanation, std::int64_t weight);

// Adds weights without ever going above the score cap of 100.
std::int64_t cappedSum(std::int64_t score, std::int64_t weight);

// The identity's bundle identifier and then its signing identifier, those present and not empty.
std::vector<std::string> applicationIdentifiers(const AppIdentity& identity);

}  // namespace corvanta::analysis
