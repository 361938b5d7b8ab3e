/*
 * Copies the identifiers out of a bundle's code signature and digs the application groups out of
 * the entitlements property list embedded in it. Entitlements that cannot be parsed cost only the
 * groups; both identifiers are still returned.
 */
#include "kit/inspection/SignatureInspector.h"

#include "platform/plist/PropertyList.h"
#include "platform/security/CodeSignatureReader.h"

namespace corvanta {
namespace {

// 1 MiB, the limit handed to the property-list parser.
constexpr std::size_t kMaxEntitlementsBytes = 1u << 20;

// The groups when the entitlements are a dictionary whose entry is a list of strings only.
std::vector<std::string> applicationGroups(const std::string& entitlements) {
    const auto parsed = parsePropertyList(entitlements, kMaxEntitlementsBytes);
    if (!parsed) return {};
    const PlistValue* entry = parsed.value().find("com.apple.security.application-groups");
    if (!entry || !entry->array()) return {};
    std::vector<std::string> groups;
    for (const auto& element : *entry->array()) {
        // One element of another type discards the groups gathered so far, so callers get the
        // whole list or an empty one.
        if (!element.string()) return {};
        groups.push_back(*element.string());
    }
    return groups;
}

}  // namespace

SignatureFacts SignatureInspector::inspect(const FileURL& url) const {
    const auto signature = CodeSignatureReader::readBundle(url.path);
    if (!signature) return {};
    SignatureFacts facts;
    facts.signingIdentifier = signature->identifier;
    facts.teamIdentifier = signature->teamIdentifier;
    if (signature->entitlements) facts.applicationGroups = applicationGroups(*signature->entitlements);
    return facts;
}

}  // namespace corvanta
