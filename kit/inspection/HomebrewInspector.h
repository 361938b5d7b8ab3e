#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/common/CommandRunning.h"

namespace corvanta {

struct HomebrewCaskUninstallResult {
    bool succeeded = false;
    std::string output;  // what brew printed, or a sentence when brew did not run

    friend bool operator==(const HomebrewCaskUninstallResult&, const HomebrewCaskUninstallResult&) = default;
};

// Lists installed casks, matches an application to one, and runs Homebrew's own uninstall.
// The runner must outlive the inspector.
class HomebrewInspector {
public:
    HomebrewInspector(const CommandRunning& runner, std::vector<std::string> brewPaths);

    // The casks listed by the first brew that lists them; empty when none does.
    std::vector<std::string> installedCaskTokens() const;
    // The first token, as listed, whose normalized form equals the normalized application name.
    // Tokens outside Homebrew's token alphabet never match.
    static std::optional<std::string> matchingCaskToken(std::string_view applicationName,
                                                        const std::vector<std::string>& tokens);
    std::optional<std::string> caskToken(std::string_view applicationName) const;
    HomebrewCaskUninstallResult uninstallCask(std::string_view token) const;

    // Lower case, letters and numbers only.
    static std::string normalize(std::string_view text);
    // Lower-case letters, digits and "@._+-", not starting with "-", optionally "user/tap/" first.
    static bool isCaskToken(std::string_view token);

private:
    const CommandRunning& runner_;
    std::vector<std::string> brewPaths_;
};

}  // namespace corvanta
