#pragma once

#include "kit/records/AnalysisSnapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The texts above the findings list: the identity chips and the three bands.
namespace FindingsBands {

struct Chip {
    std::string text;
    std::string symbol;
    std::string tooltip;
    friend bool operator==(const Chip&, const Chip&) = default;
};

inline constexpr const char* quitNotice = "Quit the app before removal";
inline constexpr const char* quitNoticeHelp = "Removal is disabled while the selected application is running.";
inline constexpr const char* runningBandHelp =
    "These login items or launch agents are registered and currently running. Corvanta pauses them with launchctl "
    "before moving the app bundle to Trash, and never deletes them as separate files here.";
inline constexpr const char* homebrewTitle = "Managed by Homebrew";
inline constexpr const char* homebrewExplanation =
    "You can uninstall this app here like any other - it moves to the Trash and stays recoverable. After it's "
    "removed, Corvanta can update Homebrew's records for you (an optional, confirmed follow-up), or you can run this "
    "yourself:";
inline constexpr const char* homebrewCopyHelp = "Copy the brew uninstall command to the clipboard.";
inline constexpr const char* homebrewCopyUnavailableHelp =
    "This cask name has characters Homebrew never uses in one, so the command is not offered for copying.";
inline constexpr const char* homebrewBandHelp =
    "This app was installed with Homebrew. After Corvanta uninstalls it to the Trash, it can optionally run "
    "Homebrew's own uninstall to reconcile brew's records - or you can run the shown command yourself.";
inline constexpr const char* componentsTitle = "Background components";
inline constexpr const char* componentsDescription =
    "Launch agents, launch daemons, and privileged helpers that run in the background. They stay listed below so you "
    "can review each one; Corvanta pauses them before moving the app to Trash.";
inline constexpr const char* componentsBandHelp =
    "Background components are surfaced here because they are easy to miss in a long list. They remain selectable "
    "in the list below; nothing is removed until you select and confirm.";

// Matches, signing identifier, team, receipts and background items, each only when there is one.
std::vector<Chip> identityChips(const AppIdentity& identity, std::size_t findingCount);
// "2 background items still running - will be paused before Name is moved to Trash."
std::string runningBandText(std::size_t runningCount, const std::string& applicationName);
// "brew uninstall --cask <token>", the token as it is (shown as plain text).
std::string brewUninstallCommand(const std::string& token);
// Only a valid cask token's command can be copied, so no other text reaches what a user pastes into a terminal.
bool offersBrewCommand(const std::string& token);
// "(3)"
std::string componentsCount(std::size_t count);

}  // namespace FindingsBands
}  // namespace corvanta
