#pragma once

#include <functional>
#include <optional>
#include <string>

namespace corvanta {

// The logged-in user's scope in the background-item database: their directory-service GUID.
namespace LoginScopeIdentity {

// Answers the login user's GUID as the directory service gives it, or nothing.
using GuidProvider = std::function<std::optional<std::string>()>;

// The directory service of this platform. There is none here, so it knows no GUID.
std::optional<std::string> directoryServiceGuid();

// The provider's answer upper-cased, kept only when it is a UUID.
std::optional<std::string> scopeFrom(const GuidProvider& provider);

// scopeFrom(directoryServiceGuid), computed once per process on first use; thread-safe.
const std::optional<std::string>& currentUserScopeUUID();

}  // namespace LoginScopeIdentity
}  // namespace corvanta
