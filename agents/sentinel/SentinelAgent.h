#pragma once

#include <string>

namespace corvanta {

// The Trash sentinel login agent: watches the Trash and hands applications trashed while Corvanta
// is closed to it. `processRoot` lists the running processes ("/proc"; a folder of the same shape
// that a test controls). Runs the Qt event loop and answers its exit status.
int runSentinelAgent(int argc, char** argv, const std::string& processRoot);

}  // namespace corvanta
