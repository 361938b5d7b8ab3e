/*
 * Asks the package tool for the recorded package identifiers and keeps those tied to one
 * application by bundle identifier or by name. Both sides of a comparison are folded first,
 * identifiers to lower case and NFC, names to the match engine's normalised form. Passing one of
 * the two tests is enough.
 */
#include "kit/inspection/PackageReceiptInspector.h"

#include <algorithm>

#include "kit/matching/MatchEngine.h"
#include "kit/common/TextLines.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {

std::vector<std::string> PackageReceiptInspector::matchingReceipts(const std::optional<std::string>& bundleIdentifier,
                                                                   const std::string& appName) const {
    const auto output = runner_.run("/usr/sbin/pkgutil", {"--pkgs"});
    if (!output) return {};

    // An empty bundle identifier would match every package that starts with "."; it counts as none.
    const std::optional<std::string> identifier =
        bundleIdentifier && !bundleIdentifier->empty() ? std::optional(text::nfc(text::lowercased(*bundleIdentifier)))
                                                       : std::nullopt;
    const std::string name = MatchEngine::normalized(appName);
    const bool nameUsable = text::graphemeCount(name) >= MatchEngine::minimumNameLength;

    std::vector<std::string> matches;
    for (auto& package : nonEmptyLines(*output)) {
        const std::string lowered = text::nfc(text::lowercased(package));
        // With the identifier "org.example.app", the package "org.example.app.helper" passes and
        // "org.example.apps" does not, because a dot must follow. A missing identifier or a too
        // short name switches its own test off.
        const bool belongs = (identifier && (lowered == *identifier || lowered.starts_with(*identifier + "."))) ||
                              (nameUsable && MatchEngine::normalized(package).find(name) != std::string::npos);
        if (belongs) matches.push_back(std::move(package));
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

}  // namespace corvanta
