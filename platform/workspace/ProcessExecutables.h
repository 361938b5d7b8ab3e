#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace corvanta {

// One process and the executable file it runs.
struct ProcessExecutable {
    int processIdentifier = 0;
    uid_t owner = 0;
    std::string path;  // as the kernel reports it; a file replaced since reads "<path> (deleted)"
    friend bool operator==(const ProcessExecutable&, const ProcessExecutable&) = default;
};

// Every process under `procRoot` whose executable can be read, in process-number order.
// Processes that vanish or cannot be read while the list is made are left out.
std::vector<ProcessExecutable> processExecutables(const std::string& procRoot = "/proc");

// A process's command line and environment as far as they can be read (at most 256 KiB of each;
// a cut-off last entry is dropped); empty when they cannot be.
std::vector<std::string> processArguments(int processIdentifier, const std::string& procRoot = "/proc");
std::map<std::string, std::string> processEnvironment(int processIdentifier, const std::string& procRoot = "/proc");

}  // namespace corvanta
