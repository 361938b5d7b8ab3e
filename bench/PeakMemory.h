#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/SelfProcess.h"

namespace corvanta {

// The peak resident memory of this process in kilobytes (VmHWM), as a fresh process sees it:
// the exit status of a child cannot tell it, as the peak a process inherits from its parent
// outlives exec.
inline long ownPeakKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1;
}

// Runs this program again with `arguments` (the child prints ownPeakKilobytes() as its last line)
// and returns what it printed, in megabytes; negative on failure.
inline double childPeakMegabytes(const std::vector<std::string>& arguments) {
    const auto output = outputOfSelf(arguments);
    if (!output) return -1;
    try {
        return std::stod(*output) / 1024.0;
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace corvanta
