/*
 * Implements the identity record's search terms, JSON conversion and hash. The optional fields
 * keep the difference between absent and present in the hash, in line with the defaulted
 * comparison, while serviceIdentifiers deliberately flattens it. A new field needs to be added to
 * both JSON functions and to the hash.
 */
#include "kit/records/AppIdentity.h"

#include "kit/common/HashCombine.h"
#include "kit/records/RecordCoding.h"
#include "kit/common/TextTrimming.h"

namespace corvanta {
namespace {

// The length goes in first so that adjacent lists do not run together: {"a"} followed by {"b"}
// feeds the hash differently from {"a", "b"} followed by an empty list.
void hashList(std::size_t& seed, const std::vector<std::string>& list) {
    corvanta::hashCombine(seed, list.size());
    for (const auto& item : list) corvanta::hashCombine(seed, item);
}

// Presence is hashed before the content, so an absent list contributes one value and an empty list
// two, the flag and a zero length.
void hashOptionalList(std::size_t& seed, const std::optional<std::vector<std::string>>& list) {
    corvanta::hashCombine(seed, list.has_value());
    if (list) hashList(seed, *list);
}

}  // namespace

// Absent and empty look the same to callers of this method; code that needs the difference must
// read the field itself.
std::vector<std::string> AppIdentity::serviceIdentifiers() const {
    return backgroundServiceIdentifiers.value_or(std::vector<std::string>{});
}

std::vector<std::string> AppIdentity::searchTerms() const {
    std::vector<std::string> terms;
    // The name is wrapped in an optional so that all three candidates have one type. With bundle
    // identifier " com.acme.tool ", no signing identifier and the name "Tool", the result is
    // "com.acme.tool", "Tool".
    for (const std::optional<std::string>& candidate : {bundleIdentifier, signingIdentifier, std::optional(name)}) {
        if (!candidate) continue;
        std::string term = trimmingWhitespaceAndNewlines(*candidate);
        if (!term.empty()) terms.push_back(std::move(term));
    }
    return terms;
}

void to_json(Json& json, const AppIdentity& identity) {
    json = Json{{"name", identity.name}, {"packageReceipts", identity.packageReceipts}};
    recordcoding::putOptional(json, "bundleIdentifier", identity.bundleIdentifier);
    recordcoding::putOptional(json, "signingIdentifier", identity.signingIdentifier);
    recordcoding::putOptional(json, "teamIdentifier", identity.teamIdentifier);
    recordcoding::putOptional(json, "backgroundServiceIdentifiers", identity.backgroundServiceIdentifiers);
    recordcoding::putOptional(json, "applicationGroups", identity.applicationGroups);
}

void from_json(const Json& json, AppIdentity& identity) {
    identity.name = jsonfield::string(json, "name");
    identity.bundleIdentifier = jsonfield::optionalString(json, "bundleIdentifier");
    identity.signingIdentifier = jsonfield::optionalString(json, "signingIdentifier");
    identity.teamIdentifier = jsonfield::optionalString(json, "teamIdentifier");
    identity.packageReceipts = recordcoding::list<std::string>(json, "packageReceipts");
    identity.backgroundServiceIdentifiers = recordcoding::optionalList<std::string>(json, "backgroundServiceIdentifiers");
    identity.applicationGroups = recordcoding::optionalList<std::string>(json, "applicationGroups");
}

}  // namespace corvanta

// Equal identities must hash alike, so only fields that the defaulted comparison also covers
// belong here.
std::size_t std::hash<corvanta::AppIdentity>::operator()(const corvanta::AppIdentity& identity) const noexcept {
    std::size_t seed = 0;
    corvanta::hashCombine(seed, identity.name);
    corvanta::hashCombine(seed, identity.bundleIdentifier);
    corvanta::hashCombine(seed, identity.signingIdentifier);
    corvanta::hashCombine(seed, identity.teamIdentifier);
    corvanta::hashList(seed, identity.packageReceipts);
    corvanta::hashOptionalList(seed, identity.backgroundServiceIdentifiers);
    corvanta::hashOptionalList(seed, identity.applicationGroups);
    return seed;
}
