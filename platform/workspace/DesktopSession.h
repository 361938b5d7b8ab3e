#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/FileIO.h"

namespace corvanta {

// Reaching the user's graphical session from a program that the user's service manager started:
// such a program has the display only when the session put it into the manager's environment
// (Debian's Xsession does, with dbus-update-activation-environment --systemd), and maybe only
// after the program started.
namespace DesktopSession {

using Environment = std::map<std::string, std::string>;

// The variables that tie a program to the graphical session.
const std::vector<std::string>& variableNames();

// The environment that `systemctl --user show-environment` prints: NAME=value lines, a value
// possibly in $'…' quoting. Lines that do not read cleanly are left out.
Environment parseShownEnvironment(std::string_view output);

// The session variables that `own` lacks (or has empty) and `manager` has; absent when neither
// gives a display (DISPLAY or WAYLAND_DISPLAY).
std::optional<Environment> additions(const Environment& own, const Environment& manager);

// The user manager's environment, through the first systemctl on `searchPath` (else
// /bin/systemctl); empty when it cannot be read.
Environment userManagerEnvironment(std::string_view searchPath);

// This process's environment.
Environment currentEnvironment();

// Starts argv detached within the graphical session, with the additions above; fails with ENXIO,
// starting nothing, when no display is known yet, so that the caller can try again later.
Result<Done, Errno> startDetachedInSession(const std::vector<std::string>& argv,
                                          const std::function<Environment()>& managerEnvironment);

// Hands a URL to the desktop's handler (xdg-open on $PATH) within the graphical session.
Result<Done, Errno> openURLInSession(const std::string& url, const std::function<Environment()>& managerEnvironment);

}  // namespace DesktopSession

}  // namespace corvanta
