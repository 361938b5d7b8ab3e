/*
 * Defines the kinds of evidence behind a finding together with the text that is shown and stored
 * for each. The enumerators and the text table run in parallel, and the JSON functions go through
 * that text, so stored records do not depend on numeric values.
 */
#pragma once

#include "kit/records/StoredEnumeration.h"

namespace corvanta {

// The kind of one reason behind a finding; the display text heads the reason and is the stored form.
enum class EvidenceKind {
    // The order must match the text table below, so a new kind needs its text at the same
    // position.
    bundleIdentifier,
    signingIdentifier,
    teamIdentifier,
    appName,
    location,
    launchDefinition,
    packageReceipt,
    modificationAge,
    runningProcess,
    selectedApplication,
    noInstalledOwner,
    embeddedComponent,
    relatedComponent,
    applicationGroup,
    pluginOwnership,
    sharedOwnership,
    requiresAdministrator,
    sameDeveloper,
    removalGuidance,
    reviewGuidance,
};

template <>
struct StoredEnumerationTexts<EvidenceKind> {
    // Rewording an entry also changes the stored form, so records saved with the old text would no
    // longer match it.
    static constexpr std::array<std::string_view, 20> texts = {
        "Bundle identifier",   "Signing identifier",
        "Developer team",      "Application name",
        "Known location",      "Launch definition",
        "Package receipt",     "Modification age",
        "Running process",     "Selected application",
        "No installed owner",  "Embedded component",
        "Related helper or component", "App group entitlement",
        "Plug-in bundle identifier",   "Shared with another app",
        "Requires administrator",      "Same developer",
        "How to remove",               "Review guidance",
    };
    static constexpr EvidenceKind fallback = EvidenceKind::location;
};
// The last enumerator has the value 19, so 20 texts are required. This checks the number only, not
// the order, and it relies on reviewGuidance staying last.
static_assert(StoredEnumerationTexts<EvidenceKind>::texts.size() ==
              static_cast<std::size_t>(EvidenceKind::reviewGuidance) + 1);

inline void to_json(Json& json, EvidenceKind value) { json = toString(value); }
inline void from_json(const Json& json, EvidenceKind& value) { value = readStoredEnumeration<EvidenceKind>(json); }

}  // namespace corvanta
