#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/records/StoredEnumeration.h"

namespace corvanta {

// Whose scope of the background-item database an item was listed under.
enum class BackgroundItemScopeKind {
    currentUser,
    otherUser,
    systemSentinel,
    unknown,
};

inline constexpr std::array<BackgroundItemScopeKind, 4> allBackgroundItemScopeKinds = {
    BackgroundItemScopeKind::currentUser, BackgroundItemScopeKind::otherUser, BackgroundItemScopeKind::systemSentinel,
    BackgroundItemScopeKind::unknown};

// Raw texts; fromString gives nothing for any other text (the kind is never stored).
template <>
struct StoredEnumerationTexts<BackgroundItemScopeKind> {
    static constexpr std::array<std::string_view, 4> texts = {"currentUser", "otherUser", "systemSentinel", "unknown"};
    static constexpr BackgroundItemScopeKind fallback = BackgroundItemScopeKind::unknown;
};

// One login item, launch agent or daemon, or developer container as macOS's background-item
// database lists it, with its nested items. Held in memory only.
struct BackgroundItemRecord {
    std::optional<std::string> scopeUUID;  // trimmed, upper case
    BackgroundItemScopeKind scopeKind = BackgroundItemScopeKind::unknown;
    std::optional<std::string> identifier;  // as stored, e.g. "8.com.example.agent"
    std::optional<std::string> label;       // the launchd label inside `identifier`
    std::optional<std::string> name;
    std::optional<std::string> developerName;
    std::optional<std::string> teamIdentifier;
    std::optional<std::string> bundleIdentifier;
    std::vector<std::string> associatedBundleIdentifiers;  // no duplicates, first-occurrence order
    std::optional<std::string> executablePath;             // as stored
    std::optional<std::string> registeredURLPath;          // standardized path of the item's URL
    std::optional<std::string> container;
    std::int64_t type = 0;
    std::int64_t disposition = 0;  // bit set, see the flags below
    std::vector<BackgroundItemRecord> subItems;

    bool isEnabled() const { return (disposition & 1) != 0; }
    bool isAllowed() const { return (disposition & 2) != 0; }
    bool isHidden() const { return (disposition & 4) != 0; }
    bool isNotified() const { return (disposition & 8) != 0; }
    std::int64_t typeCategory() const { return type; }
    bool isDeveloperContainer() const { return type == 32; }
    // A launch agent of the user, which launchctl can turn off.
    bool supportsUserLaunchdNeutralization() const { return type == 8; }
    bool executablePathIsRelative() const;
    // The scope is one of the system's fixed sentinel scopes.
    bool isWellKnownSystemScope() const;
    bool isActionableScope() const;

    friend bool operator==(const BackgroundItemRecord&, const BackgroundItemRecord&) = default;
};

}  // namespace corvanta
