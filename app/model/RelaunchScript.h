#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace corvanta {

// The argument vector of a shell that waits until process `pid` has ended, then starts the
// program at `path` again. The path is the shell's positional parameter $0, never part of the
// script text, so no character in it can change what the shell runs.
std::vector<std::string> relaunchCommand(pid_t pid, const std::string& path);

}  // namespace corvanta
