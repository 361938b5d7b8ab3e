/*
 * Derives a stable scope string from the numeric user id and keeps it for the life of the process:
 * userGuid feeds directoryServiceGuid, and scopeFrom normalizes and checks its answer.
 */
#include "kit/background-items/LoginScopeIdentity.h"

#include <unistd.h>

#include <string_view>

#include "platform/foundation/Uuid.h"
#include "platform/text/UnicodeText.h"

namespace corvanta::LoginScopeIdentity {

namespace {

// Ours alone, so these GUIDs never collide with name-based UUIDs made elsewhere.
constexpr std::string_view userGuidNamespace = "3F6A2C1E-9B47-4D58-8E21-7C0D5A9B1F36";

}  // namespace

std::string userGuid(uid_t uid) { return nameBasedUuidString(userGuidNamespace, "uid:" + std::to_string(uid)); }

std::optional<std::string> directoryServiceGuid() { return userGuid(::getuid()); }

std::optional<std::string> scopeFrom(const GuidProvider& provider) {
    // An empty provider counts as no answer, because calling an empty std::function throws.
    const auto guid = provider ? provider() : std::nullopt;
    if (!guid) return std::nullopt;
    std::string scope = text::uppercased(*guid);
    if (!isUuidString(scope)) return std::nullopt;
    return scope;
}

const std::optional<std::string>& currentUserScopeUUID() {
    // The optional is cached as a whole, so an absent scope would stay absent until the process
    // ends.
    static const std::optional<std::string> scope = scopeFrom(directoryServiceGuid);
    return scope;
}

}  // namespace corvanta::LoginScopeIdentity
