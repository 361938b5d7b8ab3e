/*
 * Builds findings, answers whether they may be selected, and carries them to and from JSON and
 * into a hash. The full constructor settles the disk identity, while decoding fills a default-made
 * finding member by member and so bypasses that step. The selection answers are worked out on each
 * call from confidence, protection flag and evidence, so they follow any change to those members.
 * Encoder, decoder and hash name the members by hand, so a new member must be added to each of
 * them.
 */
#include "kit/records/FileFinding.h"

#include <algorithm>

#include "kit/common/HashCombine.h"
#include "kit/records/RecordCoding.h"

namespace corvanta {

// The identity lookup uses `this->url` because the parameter `url` has already been moved from. It
// also relies on `url` being declared before `diskIdentity`, since members are initialised in
// declaration order.
FileFinding::FileFinding(std::string id, FileURL url, FindingKind kind, FindingConfidence confidence,
                         std::int64_t score, std::vector<MatchEvidence> evidence,
                         std::optional<std::int64_t> byteCount, std::optional<Date> modifiedAt,
                         bool isProtectedLocation, std::optional<std::string> displayName,
                         std::optional<DiskIdentity> diskIdentity)
    : id(std::move(id)),
      url(std::move(url)),
      kind(kind),
      confidence(confidence),
      score(score),
      evidence(std::move(evidence)),
      byteCount(byteCount),
      modifiedAt(modifiedAt),
      isProtectedLocation(isProtectedLocation),
      displayName(std::move(displayName)),
      diskIdentity(diskIdentity ? diskIdentity : DiskIdentity::current(this->url)) {}

std::string FileFinding::name() const { return url.lastPathComponent(); }

// One matching evidence entry is enough, whatever its weight; with no evidence the answer is
// false.
bool FileFinding::requiresAdministrator() const {
    return std::any_of(evidence.begin(), evidence.end(),
                       [](const MatchEvidence& entry) { return entry.kind == EvidenceKind::requiresAdministrator; });
}

bool FileFinding::isManuallySelectable() const {
    return confidence != FindingConfidence::inUse && !isProtectedLocation;
}

// The stricter of the two tests: a finding in review with a requiresAdministrator entry is
// manually selectable but not selectable.
bool FileFinding::isSelectable() const { return isManuallySelectable() && !requiresAdministrator(); }

void to_json(Json& json, const FileFinding& finding) {
    json = Json{{"id", finding.id},
                {"url", recordcoding::encode(finding.url)},
                {"kind", finding.kind},
                {"confidence", finding.confidence},
                {"score", finding.score},
                {"evidence", finding.evidence},
                {"isProtectedLocation", finding.isProtectedLocation}};
    // The optional members must follow the assignment above, which replaces the whole object. An
    // absent value leaves no key at all, not a null.
    recordcoding::putOptional(json, "byteCount", finding.byteCount);
    recordcoding::putOptional(json, "modifiedAt", finding.modifiedAt);
    recordcoding::putOptional(json, "displayName", finding.displayName);
    recordcoding::putOptional(json, "diskIdentity", finding.diskIdentity);
}

// Members are assigned in turn, so when a reader throws, the earlier ones already hold their new
// values.
void from_json(const Json& json, FileFinding& finding) {
    finding.id = recordcoding::uuid(json, "id");
    finding.url = recordcoding::fileURL(json, "url");
    finding.kind = recordcoding::value<FindingKind>(json, "kind");
    // An unknown confidence text reads as review, a tier that isManuallySelectable accepts.
    finding.confidence = recordcoding::value<FindingConfidence>(json, "confidence");
    finding.score = jsonfield::integer(json, "score");
    finding.evidence = recordcoding::list<MatchEvidence>(json, "evidence");
    finding.byteCount = jsonfield::optionalInteger(json, "byteCount");
    finding.modifiedAt = recordcoding::optionalDate(json, "modifiedAt");
    finding.isProtectedLocation = jsonfield::boolean(json, "isProtectedLocation");
    finding.displayName = jsonfield::optionalString(json, "displayName");
    finding.diskIdentity = recordcoding::optionalValue<DiskIdentity>(json, "diskIdentity");
}

}  // namespace corvanta

std::size_t std::hash<corvanta::FileFinding>::operator()(const corvanta::FileFinding& finding) const noexcept {
    std::size_t seed = 0;
    corvanta::hashCombine(seed, finding.id);
    corvanta::hashCombine(seed, finding.url.path);
    corvanta::hashCombine(seed, finding.kind);
    corvanta::hashCombine(seed, finding.confidence);
    corvanta::hashCombine(seed, finding.score);
    // Entries go in by list order, as equality compares them; an empty list adds nothing to the
    // seed.
    for (const auto& entry : finding.evidence) corvanta::hashCombine(seed, entry);
    corvanta::hashCombine(seed, finding.byteCount);
    // Presence is hashed before the tick count, so an absent date and a date at tick zero feed
    // different input.
    corvanta::hashCombine(seed, finding.modifiedAt.has_value());
    if (finding.modifiedAt) corvanta::hashCombine(seed, finding.modifiedAt->time_since_epoch().count());
    corvanta::hashCombine(seed, finding.isProtectedLocation);
    corvanta::hashCombine(seed, finding.displayName);
    corvanta::hashCombine(seed, finding.diskIdentity);
    return seed;
}
