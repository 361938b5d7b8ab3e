#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace corvanta {

// The logged-in user's scope in the background-item database: their directory-service GUID.
namespace LoginScopeIdentity {

// Answers the login user's GUID as the directory service gives it, or nothing.
using GuidProvider = std::function<std::optional<std::string>()>;

// The stand-in's GUID of a user: a name-based UUID of the numeric user id, the same in every
// process and on every run, secret to no one. A demo home writes its background items under the
// scope of userGuid(getuid()) so that they belong to whoever runs it.
std::string userGuid(uid_t uid);

// The directory service of this platform: the stand-in's GUID of the real user id.
std::optional<std::string> directoryServiceGuid();

// The provider's answer upper-cased, kept only when it is a UUID.
std::optional<std::string> scopeFrom(const GuidProvider& provider);

// scopeFrom(directoryServiceGuid), computed once per process on first use; thread-safe.
const std::optional<std::string>& currentUserScopeUUID();

}  // namespace LoginScopeIdentity
}  // namespace corvanta
