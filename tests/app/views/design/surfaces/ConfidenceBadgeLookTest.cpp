/*
 * Compares the look returned for each listed confidence tier with a table of its exact word,
 * symbol, tint and help text. The table repeats the wording on purpose, so a change of text has to
 * be made in both places.
 */
#include "app/views/design/surfaces/ConfidenceBadgeLook.h"
#include "app/views/design/tokens/SystemColors.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(ConfidenceBadgeLook, EachTierHasItsWordSymbolTintAndHelp) {
    // The review tint is the one built by hand, with the same colour for light and dark.
    const std::vector<std::pair<FindingConfidence, ConfidenceBadgeLook>> rows = {
        {FindingConfidence::safeToRemove,
         {"Safe to Remove", "checkmark.seal", SystemColors::green(),
          "Strong evidence ties this item to the selected app. It is still removed only after you select and confirm "
          "it."}},
        {FindingConfidence::probablyLeftover,
         {"Probably Leftover", "questionmark.circle", SystemColors::blue(),
          "The evidence suggests a leftover, but review the match details before selecting it."}},
        {FindingConfidence::review,
         {"Review", "eye", AppearanceColor{colorFromHex(0xE8A23D), colorFromHex(0xE8A23D)},
          "This match needs your judgment. Expand the row to inspect its evidence; user-owned items remain "
          "selectable."}},
        {FindingConfidence::inUse,
         {"In Use", "exclamationmark.triangle", SystemColors::red(),
          "A related process is running, so this item cannot be selected for removal yet."}},
    };
    // The loop visits the rows above and nothing else, so a new tier needs a row to be covered.
    for (const auto& [confidence, look] : rows) EXPECT_EQ(confidenceBadgeLook(confidence), look);
}

}  // namespace
}  // namespace corvanta
