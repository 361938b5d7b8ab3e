#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/FileIO.h"

namespace corvanta {

// The first executable regular file named `program` in the absolute folders of a PATH-style
// list; relative entries are skipped, so the current folder never supplies the program.
std::optional<std::string> findProgramOnPath(std::string_view program, std::string_view searchPath);

// Hands a URL to the desktop's handler: "xdg-open <url>" found on $PATH, started detached with the
// URL as one argument (never through a shell). Whether a handler took it is not known.
Result<Done, Errno> openURLWithDesktop(const std::string& url);

// Hands a URL to the desktop's handler as openURLWithDesktop does, with xdg-open's own output
// discarded, then waits up to `timeout` for xdg-open to end. It fails, with a one-line reason, when
// xdg-open cannot start or ends unsuccessfully. An xdg-open still running at the deadline is running the handler itself (as it
// does without a desktop environment) and counts as having handed the URL over; it is left running.
Result<Done, std::string> openURLWithDesktopWaiting(const std::string& url, std::chrono::milliseconds timeout);

}  // namespace corvanta
