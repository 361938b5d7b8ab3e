#pragma once

#include <functional>
#include <optional>
#include <string>

namespace corvanta {

// The Finder right-click item's status and its settings place, as the shell provides them.
struct FinderRightClickFlows {
    // Asks for the status; the answer (nothing: unknown) arrives on the main thread, maybe later.
    std::function<void(std::function<void(std::optional<bool>)> answer)> checkEnabled;
    std::function<void()> openSystemSettings;
};

// The shell's services that the settings popover and the onboarding call besides the model. An empty
// function does nothing (the check for updates: its button is hidden).
struct SettingsFlows {
    FinderRightClickFlows finderRightClick;
    std::function<void()> openLoginItems;
    std::function<void(const std::string& url)> openURL;
    std::optional<std::string> bundleIdentifier;
    std::function<void()> checkForUpdates;
    std::function<void(std::optional<bool> finderRightClick)> reportBug;
    std::function<void(std::optional<bool> finderRightClick)> contactSupport;
};

}  // namespace corvanta
