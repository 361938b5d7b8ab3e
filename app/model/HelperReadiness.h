#pragma once

#include <string>

namespace corvanta {

// How ready a login item (the privileged helper daemon or an agent) is.
enum class HelperReadiness { ready, needsApproval, notInstalled, unavailable };

// The registration state the system reports for a login item.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound, unknown };

HelperReadiness readiness(LoginItemStatus status);
// The case name, as log lines show it ("needsApproval").
std::string toString(HelperReadiness readiness);

}  // namespace corvanta
