/*
 * Derives the user's scope by asking a provider for a GUID, normalising its case and checking its
 * form.
 */
#include "kit/analysis/LoginScopeIdentity.h"

#include "platform/foundation/Uuid.h"
#include "platform/text/UnicodeText.h"

namespace corvanta::LoginScopeIdentity {

std::optional<std::string> directoryServiceGuid() { return std::nullopt; }

std::optional<std::string> scopeFrom(const GuidProvider& provider) {
    // Calling an empty std::function would throw, so a missing provider counts as no answer.
    const auto guid = provider ? provider() : std::nullopt;
    if (!guid) return std::nullopt;
    std::string scope = text::uppercased(*guid);
    if (!isUuidString(scope)) return std::nullopt;
    return scope;
}

const std::optional<std::string>& currentUserScopeUUID() {
    // An absent result is kept too, and is not retried.
    static const std::optional<std::string> scope = scopeFrom(directoryServiceGuid);
    return scope;
}

}  // namespace corvanta::LoginScopeIdentity
