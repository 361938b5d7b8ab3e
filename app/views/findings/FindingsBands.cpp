/*
 * Builds the chips and band texts shown above the findings list from an app's identity and a few
 * counts. Each function works from its arguments alone and returns finished text, leaving to the
 * caller whether a band appears at all. The Homebrew command and the decision to offer it for
 * copying are separate answers about the same token.
 */
#include "app/views/findings/FindingsBands.h"

#include "kit/inspection/HomebrewInspector.h"
#include "kit/trash/LeftoverRowText.h"

namespace corvanta::FindingsBands {

// The order of the pushes is the order of the chips. The match chip is added even for a count of
// zero, so the result is never empty; each later chip needs its value to be present.
std::vector<Chip> identityChips(const AppIdentity& identity, std::size_t findingCount) {
    std::vector<Chip> chips;
    chips.push_back({countLabel(std::int64_t(findingCount), "match", "matches"),
                     "doc.text.magnifyingglass",
                     "The number of related files found in known macOS app-data locations."});
    if (identity.signingIdentifier)
        chips.push_back({*identity.signingIdentifier, "signature",
                         "Code-signing identifier used as ownership evidence: " + *identity.signingIdentifier});
    if (identity.teamIdentifier)
        chips.push_back(
            {*identity.teamIdentifier, "person.2.badge.gearshape",
             "Apple Developer team identifier used to relate components from the same developer: " +
                 *identity.teamIdentifier});
    if (!identity.packageReceipts.empty())
        chips.push_back({countLabel(std::int64_t(identity.packageReceipts.size()), "receipt"), "scroll",
                         "Installer receipts provide supporting evidence about files installed with this app."});
    // Fetched once, so the emptiness test and the count in the chip come from the same list.
    const auto services = identity.serviceIdentifiers();
    if (!services.empty())
        chips.push_back({countLabel(std::int64_t(services.size()), "background item"), "gearshape.2",
                         "Bundled login items or user launch agents that will be paused before removing the app "
                         "bundle."});
    return chips;
}

// Only a count of exactly 1 drops the plural: 1 gives "1 background item", while 0 and 2 both give
// "items".
std::string runningBandText(std::size_t runningCount, const std::string& applicationName) {
    return std::to_string(runningCount) + " background item" + (runningCount == 1 ? "" : "s") +
           " still running - will be paused before " + applicationName + " is moved to Trash.";
}

// The token is joined without quoting or checking, so ask offersBrewCommand before letting the
// result be copied.
std::string brewUninstallCommand(const std::string& token) { return "brew uninstall --cask " + token; }

bool offersBrewCommand(const std::string& token) { return HomebrewInspector::isCaskToken(token); }

std::string componentsCount(std::size_t count) { return "(" + std::to_string(count) + ")"; }

}  // namespace corvanta::FindingsBands
