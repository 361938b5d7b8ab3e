/*
 * Checks the functions that turn a finding into the words and symbols of its row, without building
 * a widget. They depend only on their arguments, so each test calls them directly and compares the
 * result, often from a table of cases. The tables matter most where several conditions hold at
 * once, because there the order of the checks inside the function decides the answer.
 */
#include "app/views/findings/FindingRowText.h"
#include "testing/FindingsFixture.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using testing::FindingSpec;
using testing::makeFinding;

// The cases run from the strongest rule to the weakest. The first finding is in use, protected and
// administrator-owned together, and the in-use text wins. The second drops only the in-use state,
// and protection wins over both ownership and the selected flag. Reordering the checks in
// selectionHelp would break these two cases first.
TEST(FindingRowText, TickBoxHelpTakesTheFirstMatchingRow) {
    struct Case {
        FindingSpec spec;
        bool selected;
        // Kept apart from the help text because an administrator-owned item has special wording
        // and yet can be ticked.
        bool tickable;
        const char* help;
    };
    const std::vector<Case> cases = {
        {{.path = "/a", .confidence = FindingConfidence::inUse, .isProtectedLocation = true,
          .requiresAdministrator = true},
         false, false, "This item cannot be selected while its application or related process is running."},
        {{.path = "/a", .confidence = FindingConfidence::safeToRemove, .isProtectedLocation = true,
          .requiresAdministrator = true},
         true, false, "This system-level location is protected and cannot be selected automatically."},
        {{.path = "/a", .requiresAdministrator = true}, true, true,
         "Remove this root-owned app from the pending selection."},
        {{.path = "/a", .requiresAdministrator = true}, false, true,
         "Tick to remove this root-owned app; macOS will ask for a one-time administrator approval when you confirm. "
         "It still lands recoverable in the Trash."},
        {{.path = "/a"}, true, true, "Remove this item from the pending Trash selection."},
        {{.path = "/a", .confidence = FindingConfidence::probablyLeftover}, false, true,
         "Add this item to the pending Trash selection; nothing moves until you confirm."},
    };
    for (const auto& [spec, selected, tickable, help] : cases) {
        const FileFinding finding = makeFinding(spec);
        EXPECT_EQ(FindingRowText::selectionHelp(finding, selected), help);
        // isTickable takes only the finding, so being selected cannot influence it. The help text
        // is printed on failure to tell which case it was.
        EXPECT_EQ(FindingRowText::isTickable(finding), tickable) << help;
    }
}

// The finding has a display name, which would normally turn the location into a file name. For a
// registration the kind takes precedence and the full path is shown, while the name still uses the
// display name.
TEST(FindingRowText, ARegistrationHasNoTickBoxAndShowsItsFullPath) {
    const auto registration = makeFinding({.path = "/private/var/db/BackgroundItems-v9.btm",
                                           .kind = FindingKind::backgroundRegistration,
                                           .displayName = "Editor Login Item"});
    EXPECT_FALSE(FindingRowText::hasTickBox(registration));
    EXPECT_FALSE(FindingRowText::isTickable(registration));
    EXPECT_EQ(FindingRowText::location(registration), "/private/var/db/BackgroundItems-v9.btm");
    EXPECT_EQ(FindingRowText::kindSymbol(registration.kind), "gearshape.2");
    EXPECT_EQ(FindingRowText::name(registration), "Editor Login Item");
    EXPECT_EQ(FindingRowText::nameHelp(registration.kind),
              "Expand this review-only macOS registration to see why the app it belongs to looks removed. Corvanta "
              "does not change this record.");
}

// The location adds what the name leaves out. With a display name, "com.example.editor.cache"
// supplies the location "com.example.editor". Without one, the file name moves up to become the
// name and the location falls back to the parent folder.
TEST(FindingRowText, NameAndLocationFollowTheDisplayName) {
    const auto named = makeFinding({.path = "/Users/me/Library/Caches/com.example.editor.cache",
                                    .kind = FindingKind::cache, .displayName = "Editor Cache"});
    EXPECT_EQ(FindingRowText::name(named), "Editor Cache");
    EXPECT_EQ(FindingRowText::location(named), "com.example.editor");
    const auto unnamed = makeFinding({.path = "/Users/me/Library/Caches/com.example.editor", .kind = FindingKind::cache});
    EXPECT_EQ(FindingRowText::name(unnamed), "com.example.editor");
    EXPECT_EQ(FindingRowText::location(unnamed), "/Users/me/Library/Caches");
    EXPECT_EQ(FindingRowText::tickAccessibleName(unnamed), "Select com.example.editor");
    // An unknown size gives no value at all, which keeps it distinct from a size of zero.
    EXPECT_EQ(FindingRowText::size(unnamed), std::nullopt);
    // Sizes use decimal units: 2'048 bytes are 2.048 thousand, shown as "2 KB".
    EXPECT_EQ(FindingRowText::size(makeFinding({.path = "/s", .byteCount = 2'048})), "2 KB");
}

// Related kinds share an icon, and those without one of their own show "doc". A new kind should
// get a line in this table, since nothing here fails when one is left out.
TEST(FindingRowText, KindIconsAndHelp) {
    struct Case {
        FindingKind kind;
        const char* symbol;
    };
    for (const auto& [kind, symbol] : std::vector<Case>{
             {FindingKind::application, "shippingbox.fill"},   {FindingKind::cache, "bolt.horizontal.circle"},
             {FindingKind::preference, "slider.horizontal.3"}, {FindingKind::container, "archivebox"},
             {FindingKind::groupContainer, "archivebox"},      {FindingKind::launchAgent, "gearshape.2"},
             {FindingKind::launchDaemon, "gearshape.2"},       {FindingKind::helper, "gearshape.2"},
             {FindingKind::backgroundItem, "gearshape.2"},     {FindingKind::framework, "square.stack.3d.up"},
             {FindingKind::installerReceipt, "scroll"},        {FindingKind::systemExtension, "puzzlepiece.extension"},
             {FindingKind::applicationSupport, "doc"},         {FindingKind::savedState, "doc"},
             {FindingKind::webData, "doc"},                    {FindingKind::log, "doc"},
             {FindingKind::appScript, "doc"},                  {FindingKind::plugin, "doc"},
             {FindingKind::other, "doc"},
         })
        EXPECT_EQ(FindingRowText::kindSymbol(kind), symbol);
    // The help uses the kind's display title, which can differ from the enumerator: helper reads
    // "Privileged Helper".
    EXPECT_EQ(FindingRowText::kindHelp(FindingKind::helper), "Item type: Privileged Helper");
}

TEST(FindingRowText, TickAndEvidenceSymbols) {
    EXPECT_EQ(FindingRowText::tickSymbol(true), "checkmark.square.fill");
    EXPECT_EQ(FindingRowText::tickSymbol(false), "square");
    EXPECT_EQ(FindingRowText::tickAccessibleValue(true), "Selected");
    EXPECT_EQ(FindingRowText::tickAccessibleValue(false), "Not selected");
    // The values 0 and 1 sit on either side of the limit: only a weight above zero earns the check
    // mark, and a negative weight is treated like zero. The evidence kind stays the same
    // throughout, so the weight alone makes the difference.
    for (const auto& [weight, symbol] : std::vector<std::pair<std::int64_t, const char*>>{
             {-5, "info.circle"}, {0, "info.circle"}, {1, "checkmark.circle"}, {40, "checkmark.circle"}})
        EXPECT_EQ(FindingRowText::evidenceSymbol(MatchEvidence{"E", EvidenceKind::location, "x", weight}), symbol);
}

}  // namespace
}  // namespace corvanta
