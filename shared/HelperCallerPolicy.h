#pragma once

#include <sys/types.h>

#include <string_view>

namespace corvanta {

// Who may use the privileged helper: the people the administrator prompt accepts, so that the
// helper never hands out more than the prompt would. The application, before it chooses the
// helper route, and the helper, before it serves a connection, ask the same question.
namespace HelperCallerPolicy {

// The group whose members may administer the machine (Debian's pkexec and sudo ask them).
inline constexpr std::string_view administratorGroup = "sudo";

// True for root, and for a user whose record exists and whose groups in the user and group
// databases (getgrouplist, the primary group included) contain `administratorGroup`. Reads the
// databases at each call; safe to call from several threads.
bool mayUseHelper(uid_t uid);

}  // namespace HelperCallerPolicy

}  // namespace corvanta
