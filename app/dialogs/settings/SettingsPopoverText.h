#pragma once

#include "app/model/HelperReadiness.h"
#include "app/model/PasswordFreeSetup.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// What the settings popover shows for a state of the model: its texts, which notes are visible and
// which controls are enabled. Pure; the popover widget only applies it.
namespace SettingsPopoverText {

inline constexpr int width = 356;
// Left of the available height for the header and the space around the popover.
inline constexpr int sectionsAllowance = 140;

// The height above which the sections scroll (see heightLimit).
int sectionsHeightLimit(std::optional<int> maxSectionsHeight, std::optional<int> availableHeight);

// The password-free row's trailing control.
struct AdminTrailing {
    enum class Kind { onBadge, button, unavailable };
    Kind kind;
    std::string buttonTitle;  // only for `button`

    friend bool operator==(const AdminTrailing&, const AdminTrailing&) = default;
};
bool isComplete(const PasswordFreeSetup& setup);
AdminTrailing adminTrailing(const PasswordFreeSetup& setup);

// The published values the popover reads, and the Finder status it last saw.
struct Inputs {
    std::optional<bool> finderEnabled;
    PasswordFreeSetup setup;
    std::optional<std::string> helperSetupError;
    bool sentinelEnabled = false;
    bool agentEnabled = false;
    bool agentOffInLoginItems = false;
    bool leftoverCheckEnabled = false;
    bool leftoverCheckOffInLoginItems = false;
    std::optional<bool> leftoverCheckNotificationsAllowed;
    bool showDeveloperFiles = false;
};

struct Presentation {
    bool finderOn = false;  // the "On" badge; otherwise "Off"
    AdminTrailing adminTrailing{AdminTrailing::Kind::unavailable, {}};
    std::optional<std::string> setupError;
    bool watchOn = false;
    bool watchWhileClosedOn = false;
    bool watchWhileClosedEnabled = false;
    bool agentLoginItemsNote = false;
    bool leftoverCheckOn = false;
    bool leftoverCheckLoginItemsNote = false;
    bool notificationsNote = false;
    bool developerFilesOn = false;

    friend bool operator==(const Presentation&, const Presentation&) = default;
};

Presentation present(const Inputs& inputs);

// The Notifications page of System Settings for a bundle identifier, which is appended unchanged;
// nothing without an identifier or when the result would not be a valid URL.
std::optional<std::string> notificationSettingsURL(const std::optional<std::string>& bundleID);

// Helps that name the product's web site and the support address.
std::string checkForUpdatesHelp(std::string_view websiteHost);
std::string reportBugHelp(std::string_view supportAddress);
std::string contactSupportHelp(std::string_view supportAddress);

}  // namespace SettingsPopoverText
}  // namespace corvanta
