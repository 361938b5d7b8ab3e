/*
 * Ties each finding kind to the text that is both shown and stored. The enum value is the index
 * into the text table, so writing looks up by position and reading searches the table for an exact
 * match. The two lists must therefore keep the same order.
 */
#pragma once

#include "kit/records/StoredEnumeration.h"

namespace corvanta {

// What kind of item a finding is; the display text is also the stored form.
enum class FindingKind {
    application,
    cache,
    preference,
    applicationSupport,
    container,
    groupContainer,
    savedState,
    webData,
    log,
    launchAgent,
    launchDaemon,
    helper,
    appScript,
    plugin,
    framework,
    installerReceipt,
    systemExtension,
    backgroundItem,
    backgroundRegistration,
    other,
};

template <>
struct StoredEnumerationTexts<FindingKind> {
    // Matched by position: helper has value 11, so it is stored as texts[11], "Privileged Helper".
    static constexpr std::array<std::string_view, 20> texts = {
        "Application",       "Cache",
        "Preference",        "Application Support",
        "Container",         "Group Container",
        "Saved State",       "Web Data",
        "Log",               "Launch Agent",
        "Launch Daemon",     "Privileged Helper",
        "Application Script", "Plug-in / Extension",
        "Framework",         "Installer Receipt",
        "System / Kernel Extension", "Background Item",
        "Background Registration",   "Other",
    };
    // An unknown text is not kept: it reads as other and is written back as "Other".
    static constexpr FindingKind fallback = FindingKind::other;
};
// Holds only while other is the last case: its value 19 plus 1 equals the 20 texts. Two swapped
// texts would still pass.
static_assert(StoredEnumerationTexts<FindingKind>::texts.size() ==
              static_cast<std::size_t>(FindingKind::other) + 1);

inline void to_json(Json& json, FindingKind value) { json = toString(value); }
inline void from_json(const Json& json, FindingKind& value) { value = readStoredEnumeration<FindingKind>(json); }

}  // namespace corvanta
