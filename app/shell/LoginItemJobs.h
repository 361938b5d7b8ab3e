#pragma once

#include <string>

#include "app/shell/SystemdRegistrar.h"

namespace corvanta {

// The unit files of the application's three jobs.
namespace LoginItemJobs {

// The privileged helper, started as root on demand by its socket (a system job).
SystemdJob helper(const std::string& bundlePath);
// The Trash sentinel agent, started at login.
SystemdJob sentinel(const std::string& bundlePath);
// The weekly leftover check: a timer that starts the application in its headless mode.
SystemdJob leftoverCheck(const std::string& applicationExecutable);

// One ExecStart argument, quoted so that systemd reads back exactly `argument`.
std::string execArgument(const std::string& argument);

}  // namespace LoginItemJobs

}  // namespace corvanta
