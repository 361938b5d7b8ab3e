#pragma once

#include <string>

#include "app/services/SystemdRegistrar.h"

namespace corvanta {

// The unit files of the application's three jobs.
namespace LoginItemJobs {

// Where the helper's root-owned copy lives: systemd never starts a file in the bundle as root.
inline constexpr const char* helperCopyPath = "/usr/local/libexec/corvanta/com.dwo.corvanta.helper";

// The privileged helper: the copy of the bundle's helper, started as root on demand by its
// socket (a system job), serving only `trustedClient`. Stopping the socket removes its file.
SystemdJob helper(const std::string& bundlePath, const std::string& trustedClient);
// The Trash sentinel agent, started at login.
SystemdJob sentinel(const std::string& bundlePath);
// The weekly leftover check: a timer that starts the application in its headless mode.
SystemdJob leftoverCheck(const std::string& applicationExecutable);

}  // namespace LoginItemJobs

}  // namespace corvanta
