/*
 * Small helpers that build evidence, add weights and list an application's identifiers.
 */
#include "kit/matching/AnalysisEvidence.h"

#include <algorithm>

#include "platform/foundation/Uuid.h"

namespace corvanta::analysis {

MatchEvidence makeEvidence(EvidenceKind kind, std::string explanation, std::int64_t weight) {
    return {makeUuidString(), kind, std::move(explanation), weight};
}

// A score of 90 plus 26 gives 100. There is no lower limit.
std::int64_t cappedSum(std::int64_t score, std::int64_t weight) { return std::min<std::int64_t>(score + weight, 100); }

std::vector<std::string> applicationIdentifiers(const AppIdentity& identity) {
    std::vector<std::string> identifiers;
    // Equal identifiers are not merged, so the same text can appear twice.
    for (const auto& identifier : {identity.bundleIdentifier, identity.signingIdentifier}) {
        if (identifier && !identifier->empty()) identifiers.push_back(*identifier);
    }
    return identifiers;
}

}  // namespace corvanta::analysis
