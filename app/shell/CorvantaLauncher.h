#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/UserDefaults.h"

namespace corvanta {

// Decides, before any application object exists, whether this process is the scheduled headless
// leftover check or the interactive application, and starts that one.
namespace CorvantaLauncher {

enum class LaunchMode { interactive, scheduledLeftoverCheck };

// Registered (never stored) for interactive launches: the window frame is kept by the
// application itself, not restored from saved state.
inline constexpr std::string_view persistenceIgnoreStateKey = "ApplePersistenceIgnoreState";

// The scheduled check when any argument is exactly "--scheduled-leftover-check" or
// XPC_SERVICE_NAME is exactly the check's job label; else interactive.
LaunchMode launchMode(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment);

struct Entry {
    // Runs the headless check; in the real process it does not return.
    std::function<void()> runScheduledLeftoverCheck;
    // Runs the interactive application and returns its exit status.
    std::function<int()> runApplication;
};

// Headless: runs the check and touches nothing else (no defaults, no window). Interactive:
// registers persistenceIgnoreStateKey = true in `defaults`, then runs the application.
int launch(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
           UserDefaults& defaults, const Entry& entry);

// The process's environment as a map; later duplicates of a name are ignored, as getenv does.
std::map<std::string, std::string> environmentOf(char** environ);

}  // namespace CorvantaLauncher
}  // namespace corvanta
