#include <cstdio>

#include "agents/pluginkit/PluginKitCommand.h"

// Our stand-in for the platform's plug-in tool: keeps the user's registry of extension bundles
// and installs the file-manager actions of Corvanta's extension while it is elected on.
int main(int argc, char** argv) {
    using namespace corvanta;
    const PluginRegistry registry(PluginRegistry::defaultRegistryPath(), IntegrationFiles::Folders::current());
    const PluginKitOutcome outcome = runPluginKitCommand(std::vector<std::string>(argv + 1, argv + argc), registry);
    std::fputs(outcome.output.c_str(), stdout);
    std::fputs(outcome.error.c_str(), stderr);
    return outcome.status;
}
