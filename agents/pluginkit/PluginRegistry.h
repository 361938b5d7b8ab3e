#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agents/finder-extension/IntegrationFiles.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// The user's plug-in registry kept by corvanta-pluginkit: which extension bundles are registered
// and how the user elected each. Our file-manager extension's integration files follow its record:
// installed, naming its executable, exactly while it is registered and elected "use".
class PluginRegistry {
public:
    static constexpr const char* finderExtensionIdentifier = "com.dwo.corvanta.FinderExtension";

    enum class Election { byDefault, use, ignore };

    struct Record {
        std::string identifier;
        std::string path;        // the ".appex" bundle
        std::string version;
        std::string executable;  // absolute path of its main executable
        Election election = Election::byDefault;
        friend bool operator==(const Record&, const Record&) = default;
    };

    // "use", "ignore" and "default"; nothing for another name.
    static std::optional<Election> electionNamed(const std::string& name);

    // "$XDG_DATA_HOME/corvanta/pluginkit.json", else below ~/.local/share.
    static std::string defaultRegistryPath();

    PluginRegistry(std::string registryPath, IntegrationFiles::Folders folders);

    // One line per matching record, "<mark>    <identifier>(<version>)\n", the mark "+" for use,
    // "-" for ignore and a blank by default; every record without an identifier given.
    Result<std::string, std::string> listing(const std::optional<std::string>& identifier) const;
    // Registers the bundle (replacing the record of the same identifier, keeping its election).
    Result<std::string, std::string> add(const std::string& bundlePath) const;
    // Forgets the records of this bundle path.
    Result<std::string, std::string> remove(const std::string& bundlePath) const;
    Result<std::string, std::string> elect(const std::string& identifier, Election election) const;

private:
    Result<std::vector<Record>, std::string> load() const;
    Result<std::string, std::string> change(const std::function<Result<Done, std::string>(std::vector<Record>&)>& edit) const;
    Result<Done, std::string> syncIntegration(const std::vector<Record>& records) const;

    std::string registryPath_;
    IntegrationFiles::Folders folders_;
};

}  // namespace corvanta
