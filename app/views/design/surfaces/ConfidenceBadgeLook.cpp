/*
 * Maps each confidence tier to fixed wording, a symbol name and a tint, with the review look as
 * the fallback for a value outside the listed tiers.
 */
#include "app/views/design/surfaces/ConfidenceBadgeLook.h"

#include "app/views/design/tokens/SystemColors.h"

namespace corvanta {

ConfidenceBadgeLook confidenceBadgeLook(FindingConfidence confidence) {
    // There is no default label, so a compiler can warn when a new tier has no case.
    switch (confidence) {
    case FindingConfidence::safeToRemove:
        return {"Safe to Remove", "checkmark.seal", SystemColors::green(),
                "Strong evidence ties this item to the selected app. It is still removed only after you select and "
                "confirm it."};
    case FindingConfidence::probablyLeftover:
        return {"Probably Leftover", "questionmark.circle", SystemColors::blue(),
                "The evidence suggests a leftover, but review the match details before selecting it."};
    case FindingConfidence::review:
        // The same colour serves both appearances.
        return {"Review", "eye", AppearanceColor{CV::review(), CV::review()},
                "This match needs your judgment. Expand the row to inspect its evidence; user-owned items remain "
                "selectable."};
    case FindingConfidence::inUse:
        return {"In Use", "exclamationmark.triangle", SystemColors::red(),
                "A related process is running, so this item cannot be selected for removal yet."};
    }
    // Reached only by a value that matches no case; the recursion ends at once because review has
    // one.
    return confidenceBadgeLook(FindingConfidence::review);
}

}  // namespace corvanta
