/*
 * Converts one piece of evidence to and from JSON and hashes it over the same four members, all of
 * which are required on reading.
 */
#include "kit/records/MatchEvidence.h"

#include "kit/common/HashCombine.h"
#include "kit/records/RecordCoding.h"

namespace corvanta {

void to_json(Json& json, const MatchEvidence& evidence) {
    json = Json{{"id", evidence.id},
                {"kind", evidence.kind},
                {"explanation", evidence.explanation},
                {"weight", evidence.weight}};
}

void from_json(const Json& json, MatchEvidence& evidence) {
    evidence.id = recordcoding::uuid(json, "id");
    // An unknown kind text does not fail if EvidenceKind reads like the other stored enumerations.
    evidence.kind = recordcoding::value<EvidenceKind>(json, "kind");
    evidence.explanation = jsonfield::string(json, "explanation");
    evidence.weight = jsonfield::integer(json, "weight");
}

}  // namespace corvanta

// The id takes part, so two entries with the same kind, sentence and weight but different ids are
// distinct.
std::size_t std::hash<corvanta::MatchEvidence>::operator()(const corvanta::MatchEvidence& evidence) const noexcept {
    std::size_t seed = 0;
    corvanta::hashCombine(seed, evidence.id);
    corvanta::hashCombine(seed, evidence.kind);
    corvanta::hashCombine(seed, evidence.explanation);
    corvanta::hashCombine(seed, evidence.weight);
    return seed;
}
