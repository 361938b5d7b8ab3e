#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "platform/foundation/FileIO.h"

namespace corvanta {

// Starts argv[0] with the given arguments (no PATH search) in a session of its own with
// standard input from /dev/null, and does not wait for it: it outlives the caller. It gets this
// process's environment with `overrides` set in it.
Result<Done, Errno> startDetached(const std::vector<std::string>& argv,
                                  const std::map<std::string, std::string>& overrides = {});

// Starts a process as startDetached does, with its output and errors discarded, and gives its id
// so that the caller may wait for it.
Result<pid_t, Errno> startQuietlyInOwnSession(const std::vector<std::string>& argv);

}  // namespace corvanta
