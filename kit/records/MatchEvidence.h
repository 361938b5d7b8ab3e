#pragma once

#include <cstdint>
#include <string>

#include "kit/records/EvidenceKind.h"
#include "platform/foundation/Json.h"

namespace corvanta {

// One reason why an item is believed to belong to an application, with the points it adds.
struct MatchEvidence {
    std::string id{};  // upper-case UUID, new for each piece of evidence
    EvidenceKind kind = EvidenceKind::location;
    std::string explanation{};  // the sentence shown to the user
    std::int64_t weight = 0;  // 0 for entries that only explain

    friend bool operator==(const MatchEvidence&, const MatchEvidence&) = default;
};

void to_json(Json& json, const MatchEvidence& evidence);
void from_json(const Json& json, MatchEvidence& evidence);

}  // namespace corvanta

template <>
struct std::hash<corvanta::MatchEvidence> {
    std::size_t operator()(const corvanta::MatchEvidence& evidence) const noexcept;
};
