#pragma once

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

}  // namespace corvanta
