/*
 * Chooses between two entry callbacks from the arguments and environment, and touches the defaults
 * on the interactive path alone. The scheduled branch returns 0 before registerDefaults is
 * reached. environmentOf turns the raw environment block into the kind of map the mode decision
 * reads.
 */
#include "app/shell/CorvantaLauncher.h"

#include "kit/leftover-check/LeftoverCheckPreference.h"
#include "shared/Identifiers.h"

namespace corvanta {

CorvantaLauncher::LaunchMode CorvantaLauncher::launchMode(const std::vector<std::string>& arguments,
                                                          const std::map<std::string, std::string>& environment) {
    return LeftoverCheckLaunch::isRequested(arguments, environment, cvLeftoverCheckIdentifier)
               ? LaunchMode::scheduledLeftoverCheck
               : LaunchMode::interactive;
}

int CorvantaLauncher::launch(const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment, UserDefaults& defaults,
                             const Entry& entry) {
    if (launchMode(arguments, environment) == LaunchMode::scheduledLeftoverCheck) {
        entry.runScheduledLeftoverCheck();
        return 0;
    }
    // Must precede runApplication, which returns only with the application's exit status, too late
    // for a registration to matter.
    defaults.registerDefaults({{std::string(persistenceIgnoreStateKey), PlistValue(true)}});
    return entry.runApplication();
}

std::map<std::string, std::string> CorvantaLauncher::environmentOf(char** environ) {
    std::map<std::string, std::string> environment;
    // The block ends with a null pointer; a null environ gives an empty map.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        // The split is at the first '=', so "A=b=c" becomes A with "b=c". emplace leaves an
        // existing key alone, which is what makes the first duplicate win.
        environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return environment;
}

}  // namespace corvanta
