#pragma once

#include <string>
#include <vector>

#include "agents/pluginkit/PluginRegistry.h"

namespace corvanta {

// What one run of corvanta-pluginkit printed and its exit status.
struct PluginKitOutcome {
    int status = 0;
    std::string output;
    std::string error;
    friend bool operator==(const PluginKitOutcome&, const PluginKitOutcome&) = default;
};

// Runs the command line (without the program name) against the registry, as the platform's
// plug-in tool takes it: "-m [-i <id>]" lists, "-a <bundle>..." adds, "-r <bundle>..." removes,
// "-e use|ignore|default -i <id>" elects. Anything else is a usage error (status 64).
PluginKitOutcome runPluginKitCommand(const std::vector<std::string>& arguments, const PluginRegistry& registry);

}  // namespace corvanta
