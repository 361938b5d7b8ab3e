#pragma once

#include <optional>
#include <string>

namespace corvanta {

// ExecStart lines as systemd reads them. systemd takes the program path after removing the
// quotes and resolving "%%", but refuses one that holds quotes, backslashes or control
// characters, and drops a line that is not UTF-8; arguments after it take C escapes and "$$".
namespace SystemdQuoting {

// Why systemd cannot start a program at `path`; nothing when it can.
std::optional<std::string> programRefusal(const std::string& path);
// The program of an ExecStart line, for a path without a refusal.
std::string program(const std::string& path);
// One argument after the program; any bytes read back exactly.
std::string argument(const std::string& argument);

}  // namespace SystemdQuoting

}  // namespace corvanta
