/*
 * Checks the texts behind the bands above the findings list: the identity chips, the notice about
 * running background items and the Homebrew command. The functions return plain strings and Chip
 * values, so order and wording are compared directly. Counts need care with singular and plural,
 * and the brew command keeps showing a token separate from offering it.
 */
#include "app/views/findings/FindingsBands.h"
#include "testing/FindingsFixture.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using FindingsBands::Chip;

// An identity with nothing filled in adds no empty chips, but the match chip stays even for zero
// matches. The plural is used for 0 and the singular for 1.
TEST(FindingsBands, ABareIdentityShowsTheMatchChipAlone) {
    const AppIdentity bare;
    EXPECT_EQ(FindingsBands::identityChips(bare, 0),
              (std::vector<Chip>{{"0 matches", "doc.text.magnifyingglass",
                                  "The number of related files found in known macOS app-data locations."}}));
    EXPECT_EQ(FindingsBands::identityChips(bare, 1)[0].text, "1 match");
}

TEST(FindingsBands, AFullIdentityShowsEveryChipInOrder) {
    const auto snapshot = testing::detailFixtureSnapshot(false);
    // The match count is passed in separately and does not come from the identity, so the caller
    // must hand over the size of the same snapshot.
    const auto chips = FindingsBands::identityChips(snapshot.identity, snapshot.findings.size());
    EXPECT_EQ(chips, (std::vector<Chip>{
                         {"9 matches", "doc.text.magnifyingglass",
                          "The number of related files found in known macOS app-data locations."},
                         {"com.example.editor", "signature",
                          "Code-signing identifier used as ownership evidence: com.example.editor"},
                         {"ABCDE12345", "person.2.badge.gearshape",
                          "Apple Developer team identifier used to relate components from the same developer: "
                          "ABCDE12345"},
                         {"1 receipt", "scroll",
                          "Installer receipts provide supporting evidence about files installed with this app."},
                         {"1 background item", "gearshape.2",
                          "Bundled login items or user launch agents that will be paused before removing the app "
                          "bundle."},
                     }));
}

TEST(FindingsBands, RunningBandCountsItsItems) {
    EXPECT_EQ(FindingsBands::runningBandText(1, "Editor"),
              "1 background item still running - will be paused before Editor is moved to Trash.");
    EXPECT_EQ(FindingsBands::runningBandText(2, "Editor"),
              "2 background items still running - will be paused before Editor is moved to Trash.");
}

// Building the text and judging the token are two functions. A caller that offers the command has
// to ask offersBrewCommand first, because brewUninstallCommand appends whatever it gets.
TEST(FindingsBands, TheBrewCommandShowsAnyTokenAndIsOfferedForAValidTokenOnly) {
    EXPECT_EQ(FindingsBands::brewUninstallCommand("visual-studio-code"), "brew uninstall --cask visual-studio-code");
    for (const char* token : {"visual-studio-code", "homebrew/cask-versions/firefox@beta"})
        EXPECT_TRUE(FindingsBands::offersBrewCommand(token)) << token;
    // The tokens fail for different reasons: empty, shell syntax, a line break, a leading dash
    // that brew would read as an option, a capital letter and a space.
    for (const char* token : {"", "editor; rm -rf ~", "editor\nrm", "$(touch x)", "-editor", "Editor", "a b"}) {
        EXPECT_EQ(FindingsBands::brewUninstallCommand(token), std::string("brew uninstall --cask ") + token);
        EXPECT_FALSE(FindingsBands::offersBrewCommand(token)) << token;
    }
}

}  // namespace
}  // namespace corvanta
