/*
 * Turns a snapshot of the model's values into what the settings popover shows, and builds its help
 * texts and the link to the notification settings. present() is the centre: it copies the
 * switches, combines flags into notes and takes the password-free control from adminTrailing().
 * Nothing here keeps state, so equal inputs give equal results.
 */
#include "app/dialogs/settings/SettingsPopoverText.h"

#include "app/views/design/surfaces/HeightLimit.h"

#include <algorithm>
#include <cctype>

namespace corvanta::SettingsPopoverText {

int sectionsHeightLimit(std::optional<int> maxSectionsHeight, std::optional<int> availableHeight) {
    return heightLimit(maxSectionsHeight, availableHeight, sectionsAllowance);
}

bool isComplete(const PasswordFreeSetup& setup) {
    return setup.helper == HelperReadiness::ready && setup.helperResponds != false && setup.fullDiskAccess &&
           !setup.reopenNeeded;
}

AdminTrailing adminTrailing(const PasswordFreeSetup& setup) {
    // Completeness is asked first, so a finished setup shows the badge even if it still offers a
    // button title; the row counts as unavailable only when neither applies.
    if (isComplete(setup)) return {AdminTrailing::Kind::onBadge, {}};
    if (const auto title = setup.settingsButtonTitle()) return {AdminTrailing::Kind::button, *title};
    return {AdminTrailing::Kind::unavailable, {}};
}

Presentation present(const Inputs& inputs) {
    Presentation shown;
    // A Finder status not yet known is shown as off.
    shown.finderOn = inputs.finderEnabled == true;
    shown.adminTrailing = adminTrailing(inputs.setup);
    shown.setupError = inputs.helperSetupError;
    shown.watchOn = inputs.sentinelEnabled;
    shown.watchWhileClosedOn = inputs.agentEnabled;
    // The switch keeps showing its stored value while watching is off; it just can't be changed
    // then.
    shown.watchWhileClosedEnabled = inputs.sentinelEnabled;
    // Each login-items note needs its own feature switched on, so a feature the user turned off
    // raises no warning.
    shown.agentLoginItemsNote = inputs.sentinelEnabled && inputs.agentOffInLoginItems;
    shown.leftoverCheckOn = inputs.leftoverCheckEnabled;
    shown.leftoverCheckLoginItemsNote = inputs.leftoverCheckEnabled && inputs.leftoverCheckOffInLoginItems;
    // Only a definite refusal shows the note: an unset permission compares unequal to false and
    // stays silent.
    shown.notificationsNote = inputs.leftoverCheckEnabled && inputs.leftoverCheckNotificationsAllowed == false;
    shown.developerFilesOn = inputs.showDeveloperFiles;
    return shown;
}

namespace {

// Characters that may stand in a URL as they are.
bool isURLCharacter(char c) {
    static constexpr std::string_view marks = "-._~:/?#[]@!$&'()*+,;=%";
    // The cast matters because isalnum is undefined for negative values, which bytes above 127 are
    // where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || marks.find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> notificationSettingsURL(const std::optional<std::string>& bundleID) {
    if (!bundleID || bundleID->empty()) return std::nullopt;
    // One character outside the set, such as a space, rejects the whole identifier; nothing is
    // escaped.
    if (!std::all_of(bundleID->begin(), bundleID->end(), isURLCharacter)) return std::nullopt;
    return "x-apple.systempreferences:com.apple.Notifications-Settings.extension?id=" + *bundleID;
}

std::string checkForUpdatesHelp(std::string_view websiteHost) {
    // The space travels with the host, so an empty host gives "Check for a newer" without a double
    // space.
    const std::string where = websiteHost.empty() ? std::string() : " " + std::string(websiteHost);
    return "Check" + where +
           " for a newer, signed version and install it with your approval. Corvanta never checks in the "
           "background - only when you choose to.";
}

std::string reportBugHelp(std::string_view supportAddress) {
    return "Copies a bug report for " + std::string(supportAddress) +
           " with your Corvanta version, macOS version and settings, and shows where to send it.";
}

std::string contactSupportHelp(std::string_view supportAddress) {
    return "Copies a message for " + std::string(supportAddress) + " with your version details, and shows where to send it.";
}

}  // namespace corvanta::SettingsPopoverText
