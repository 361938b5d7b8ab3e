/*
 * These tests build FindingRow widgets from made-up findings and check what a user or a screen
 * reader gets from them. Most checks go through uiDump, which turns the widget tree into text with
 * class names, object names, symbols and tooltips, or through findChild with an object name such
 * as findingRow.tick, so renaming either a widget or its object breaks them. The row reports
 * clicks through the callbacks passed to its constructor and takes its selected state back through
 * setSelected. Expansion works the other way round: the row opens itself and then reports the
 * change.
 */
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/findings/FindingRow.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/UiDump.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using testing::makeFinding;

// Pins the whole widget tree of one row, so a change of wording, order or nesting fails here. Both
// labels read "Editor": the name comes from the display name, and the location of a named finding
// is its file name without the extension, "Editor.app" becoming "Editor".
TEST(FindingRow, ShowsAnAdministratorBundleTickableWithItsBadge) {
    const auto finding = makeFinding({.path = "/Applications/Editor.app", .kind = FindingKind::application,
                                      .confidence = FindingConfidence::safeToRemove, .byteCount = 52'400'000,
                                      .displayName = "Editor", .requiresAdministrator = true});
    FindingRow row(finding, false, false, {});
    EXPECT_EQ(uiDump(row).toStdString(),
              "corvanta::FindingRow #findingRow\n"
              "  QWidget\n"
              "    corvanta::SymbolButton #findingRow.tick symbol=square tooltip=\"Tick to remove this root-owned "
              "app; macOS will ask for a one-time administrator approval when you confirm. It still lands recoverable "
              "in the Trash.\"\n"
              "    corvanta::SymbolLabel symbol=shippingbox.fill tooltip=\"Item type: Application\"\n"
              "    QWidget tooltip=\"Expand this row to see the evidence behind the match. Use the checkbox to make "
              "an explicit removal choice.\"\n"
              "      corvanta::ElidingLabel #findingRow.name \"Editor\"\n"
              "      corvanta::ElidingLabel #findingRow.location \"Editor\"\n"
              "    corvanta::TintedLabel #findingRow.size \"52.4 MB\" tooltip=\"Estimated allocated size; directory "
              "totals may not include every nested file.\"\n"
              "    corvanta::CVBadge \"Needs approval\" symbol=lock.shield tooltip=\"This is a root-owned app (e.g. "
              "from the Mac App Store). You can tick and remove it like any other - macOS just needs an administrator "
              "approval to move it. It still lands recoverable in the Trash.\"\n"
              "    corvanta::ConfidenceBadge \"Safe to Remove\" symbol=checkmark.seal tooltip=\"Strong evidence ties "
              "this item to the selected app. It is still removed only after you select and confirm it.\"\n");
    // Selecting has to move symbol, tooltip, accessible description and checked state together.
    // The accessible name stays "Select Editor" in both states, so the state itself is carried by
    // the description.
    row.setSelected(true);
    const auto* tick = row.findChild<QAbstractButton*>("findingRow.tick");
    EXPECT_EQ(tick->property("symbolName").toString(), "checkmark.square.fill");
    EXPECT_EQ(tick->toolTip(), "Remove this root-owned app from the pending selection.");
    EXPECT_EQ(tick->accessibleName(), "Select Editor");
    EXPECT_EQ(tick->accessibleDescription(), "Selected");
    EXPECT_TRUE(tick->isChecked());
}

// The row holds no selection of its own. A click only asks for a change through onToggle, and the
// owner answers with setSelected, which lets the owner refuse or batch the request.
TEST(FindingRow, TickingCallsTheToggleOnlyAndLeavesTheTickToTheCaller) {
    int toggles = 0;
    // The lambda keeps a reference to the counter, so the counter is declared before the row and
    // outlives it.
    FindingRow row(makeFinding({.path = "/c", .kind = FindingKind::cache}), false, false,
                   {.onToggle = [&toggles] { ++toggles; }, .onTurnOff = {}, .onExpandedChanged = {}});
    auto* tick = row.findChild<QAbstractButton*>("findingRow.tick");
    tick->click();
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(tick->isChecked());  // until the caller says it is selected
    // The default action ends in the same callback as a click on the tick, taking the counter from
    // 1 to 2.
    row.triggerDefaultAction();
    EXPECT_EQ(toggles, 2);
}

// The two findings are blocked for different reasons: the first by its confidence, the second by
// its location although its confidence is safeToRemove. Either reason alone must be enough.
TEST(FindingRow, InUseAndProtectedItemsHaveADisabledTickAndNoDefaultAction) {
    for (const auto& spec : {testing::FindingSpec{.path = "/u", .confidence = FindingConfidence::inUse},
                             testing::FindingSpec{.path = "/p", .confidence = FindingConfidence::safeToRemove,
                                                  .isProtectedLocation = true}}) {
        int toggles = 0;
        FindingRow row(makeFinding(spec), false, false,
                       {.onToggle = [&toggles] { ++toggles; }, .onTurnOff = {}, .onExpandedChanged = {}});
        EXPECT_FALSE(row.findChild<QAbstractButton*>("findingRow.tick")->isEnabled());
        // This call goes to the row and not through the disabled button, so the default action has
        // to obey the same rule as the tick.
        row.triggerDefaultAction();
        EXPECT_EQ(toggles, 0);
    }
}

TEST(FindingRow, ARegistrationShowsAnEyeAndOnlyBackgroundItemsOfferTurningOff) {
    const auto registration = makeFinding({.path = "/private/var/db/BackgroundItems-v9.btm",
                                           .kind = FindingKind::backgroundRegistration});
    FindingRow review(registration, false, false, {});
    // findChild gives null when no such child exists, so this proves the tick is absent and not
    // merely disabled.
    EXPECT_EQ(review.findChild<QAbstractButton*>("findingRow.tick"), nullptr);
    EXPECT_TRUE(uiDump(review).contains("SymbolLabel symbol=eye tooltip=\"This macOS registration is shown for "
                                        "review. Corvanta does not change it.\""));
    // A registration shows its full path as location, where an unnamed finding of another kind,
    // such as a cache, shows only the parent folder.
    EXPECT_EQ(review.findChild<ElidingLabel*>("findingRow.location")->text(), "/private/var/db/BackgroundItems-v9.btm");

    int turnOffs = 0;
    FindingRow item(makeFinding({.path = "/i", .kind = FindingKind::backgroundItem}), false, false,
                    {.onToggle = {}, .onTurnOff = [&turnOffs] { ++turnOffs; }, .onExpandedChanged = {}});
    auto* turnOff = item.findChild<QAbstractButton*>("findingRow.turnOff");
    // An ASSERT stops the test here, since the lines below dereference the pointer.
    ASSERT_NE(turnOff, nullptr);
    EXPECT_EQ(turnOff->text(), "Turn Off & Clean Up");
    turnOff->click();
    EXPECT_EQ(turnOffs, 1);
}

// File names are data and must reach the screen unchanged. "%1" would be replaced if the name were
// put through QString::arg as a format, and the tags would vanish if a label took the text for
// rich text.
TEST(FindingRow, ValuesShowLiterally) {
    // The tags are left unclosed on purpose of the path: a closing tag holds a slash, which would
    // split the file name in two.
    const auto finding = makeFinding({.path = "/Users/me/Library/Caches/%1 <b>bold<i>\nnext", .kind = FindingKind::cache});
    FindingRow row(finding, false, false, {});
    auto* name = row.findChild<ElidingLabel*>("findingRow.name");
    EXPECT_EQ(name->text(), "%1 <b>bold<i>\nnext");
    // At its size hint the label has room for the full text, so the next check sees the line break
    // replacement and no eliding.
    name->resize(name->sizeHint());
    // The line break is drawn as the U+21B5 arrow to keep the label on one line, while text() and
    // the accessible name keep the real newline.
    EXPECT_EQ(name->shownText(), QString::fromUtf8("%1 <b>bold<i>\u21B5next"));
    EXPECT_EQ(row.findChild<QAbstractButton*>("findingRow.tick")->accessibleName(), "Select %1 <b>bold<i>\nnext");
}

TEST(FindingRow, ExpandingShowsTheEvidenceInOrder) {
    auto finding = makeFinding({.path = "/c", .kind = FindingKind::cache});
    // The weights differ so that both marks appear: 40 counts as evidence and gets the check mark,
    // 0 is guidance and gets the info mark.
    finding.evidence = {{"E1", EvidenceKind::bundleIdentifier, "Named after <the> bundle.", 40},
                        {"E2", EvidenceKind::reviewGuidance, "Look before you tick.", 0}};
    std::vector<bool> changes;
    FindingRow row(finding, false, false,
                   {.onToggle = {}, .onTurnOff = {}, .onExpandedChanged = [&changes](bool open) { changes.push_back(open); }});
    // The width is fixed at 600 so that it agrees with the heightForWidth(600) calls before and
    // after the click.
    row.resize(600, row.sizeHint().height());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_FALSE(row.isExpanded());
    const int collapsed = row.heightForWidth(600);
    // The point lies halfway along the row and near its top edge, away from the tick at the left.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_TRUE(row.isExpanded());
    // One click must report exactly one change, carrying the new state.
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_GT(row.heightForWidth(600), collapsed);
    const QString dump = uiDump(*row.findChild<QWidget*>("findingRow.evidence"));
    EXPECT_EQ(dump.toStdString(),
              "QWidget #findingRow.evidence\n"
              "  corvanta::SymbolLabel symbol=checkmark.circle\n"
              "  corvanta::TintedLabel \"Bundle identifier\"\n"
              "  corvanta::TintedLabel \"Named after <the> bundle.\"\n"
              "  corvanta::SymbolLabel symbol=info.circle\n"
              "  corvanta::TintedLabel \"Review guidance\"\n"
              "  corvanta::TintedLabel \"Look before you tick.\"\n");

    // The count is asserted first because the next lines index the list. The marks come in
    // evidence order, so marks[0] belongs to E1.
    const auto marks = row.findChild<QWidget*>("findingRow.evidence")->findChildren<SymbolLabel*>();
    ASSERT_EQ(marks.size(), 2);
    // The colours follow the weight like the symbols do. Comparing with the light variant means
    // the test expects to run in light appearance.
    EXPECT_EQ(marks[0]->palette().color(QPalette::WindowText), SystemColors::green().light);
    EXPECT_EQ(marks[1]->palette().color(QPalette::WindowText), SystemColors::secondaryLabel().light);

    // With the third argument true the row starts expanded, so the panel exists without a click.
    // Without evidence it must still be there, but hold no child widgets.
    auto bare = makeFinding({.path = "/e"});
    bare.evidence.clear();
    FindingRow empty(bare, false, true, {});
    auto* panel = empty.findChild<QWidget*>("findingRow.evidence");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->findChildren<QWidget*>().isEmpty());
}

}  // namespace
}  // namespace corvanta
