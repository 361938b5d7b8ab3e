/*
 * Checks how the overlay turns pending notices in the app model into one card at a time, and what
 * the cards' buttons and keys do. The tests write model state through AppModelTestAccess, call
 * settle() so the overlay catches up, then find the card by object name or compare a text dump of
 * it. Actions are judged by their effect: the notice is cleared from the model, or the recording
 * flows have counted a call. A card read before settle() could still show the earlier state.
 */
#include "app/dialogs/NoticeOverlay.h"

#include "app/dialogs/CenteredDialogChrome.h"
#include "app/views/design/buttons/CVButton.h"
#include "tests/app/kit/DialogFixtures.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

class NoticeOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        overlay = std::make_unique<NoticeOverlay>(*mw.model, *mw.bridge, recorder.flows);
        overlay->resize(900, 760);
        overlay->show();
    }

    // Runs the executor's queued work first, because it can change what the overlay has to show,
    // then handles Qt events twice, so that events posted during the first pass get their turn
    // before a test looks.
    void settle() {
        mw.bench.executor->runUntilIdle();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    CVButton* button(const char* name) const { return overlay->findChild<CVButton*>(name); }
    std::string cardName() const { return overlay->card() ? overlay->card()->objectName().toStdString() : ""; }

    // Members are destroyed in reverse order, so the overlay goes before the bench and the
    // recorder it was built from.
    MainWindowBench mw;
    RecordingDialogFlows recorder;
    std::unique_ptr<NoticeOverlay> overlay;
};

TEST_F(NoticeOverlayTest, RemovalCardWithTwoFailuresShowsBothSections) {
    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(1, 2));
    AppModelTestAccess::retryableFindings(*mw.model) = {FileFinding{}};
    settle();
    // The dump pins nesting, order, wording and tooltips, so a change to the card's text has to be
    // made here too. Adjacent string literals join, so a break inside a sentence is not part of
    // the expected text.
    EXPECT_EQ(uiDump(overlay->card()->card()).toStdString(),
              "QWidget #dialogChrome.card\n"
              "  QWidget #card.removal.header\n"
              "    corvanta::SymbolLabel symbol=exclamationmark.triangle.fill\n"
              "    corvanta::TintedLabel #card.removal.summary \"Moved 1 item; 2 couldn't be moved to Trash.\"\n"
              "  QWidget #card.removal.failures\n"
              "    corvanta::ElidingLabel \"Failed Item 1.plist\" tooltip=\"/Users/me/Library/Preferences/Failed Item "
              "1.plist\"\n"
              "    corvanta::TintedLabel \"It couldn't be moved to the Trash because you don't have permission.\"\n"
              "    corvanta::ElidingLabel \"Failed Item 2.plist\" tooltip=\"/Users/me/Library/Preferences/Failed Item "
              "2.plist\"\n"
              "    corvanta::TintedLabel \"It couldn't be moved to the Trash because you don't have permission.\"\n"
              "  corvanta::TintedLabel #card.removal.caption \"Failed items were left where they are. Anything moved is "
              "recoverable from the Trash.\"\n"
              "  corvanta::RoundedPanel #card.removal.fullDiskAccess\n"
              "    QWidget\n"
              "      corvanta::SymbolLabel symbol=lock.shield\n"
              "      corvanta::TintedLabel \"Needs Full Disk Access\"\n"
              "    corvanta::TintedLabel \"macOS needs Full Disk Access before Corvanta can move these items, for "
              "example app containers or a protected app going to your Trash. Grant Corvanta access, then try again - "
              "you may need to reopen the app after granting it.\"\n"
              "    corvanta::CVButton #card.removal.fullDiskAccess.openFullDiskAccess \"Open Full Disk Access "
              "Settings\" symbol=arrow.up.forward.app tooltip=\"Open System Settings → Privacy & Security → Full Disk "
              "Access so you can turn Corvanta on.\"\n"
              "    corvanta::CVButton #card.removal.fullDiskAccess.retry \"Try again\" symbol=arrow.clockwise "
              "tooltip=\"Re-attempt the items that couldn't be moved. Do this after granting Full Disk Access.\"\n"
              "  corvanta::RoundedPanel #card.removal.administrator tooltip=\"These items require administrator "
              "rights, a different permission from Full Disk Access.\"\n"
              "    QWidget\n"
              "      corvanta::SymbolLabel symbol=key.fill\n"
              "      corvanta::TintedLabel \"Needs administrator rights\"\n"
              "    corvanta::TintedLabel \"Some items are owned by the system (for example a Mac App Store app "
              "installed as root) and need administrator rights to move to the Trash - a different permission from "
              "Full Disk Access. Try again to approve their removal as an administrator, or set up Password-Free "
              "Removal to skip the prompt. If an item is still open, or its installer disk image is still mounted, "
              "quit it or eject the disk and try again.\"\n"
              "    corvanta::CVButton #card.removal.administrator.retry \"Try again\" symbol=arrow.clockwise "
              "tooltip=\"Re-attempt the items that couldn't be moved. You'll be asked to approve as an administrator, "
              "unless Password-Free Removal is set up.\"\n"
              "  QWidget #card.removal.buttons\n"
              "    corvanta::CVButton #card.removal.dismiss \"Dismiss\" tooltip=\"Dismiss this removal summary. Nothing "
              "on disk changes; the recovery record stays in Uninstall History.\"\n");
}

// Retrying depends on two things in the model: the findings decide whether the button is offered,
// and the remembered snapshot decides whether a click starts a removal. The steps below take each
// away in turn.
TEST_F(NoticeOverlayTest, FiveFailuresScrollAndRetryNeedsASnapshotAndFindings) {
    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(0, 5));
    AppModelTestAccess::retryableFindings(*mw.model) = {FileFinding{}};
    settle();
    const auto* scroll = overlay->findChild<QScrollArea*>("card.removal.failureScroll");
    ASSERT_NE(scroll, nullptr);
    // Two failures were listed in a plain widget in the dump above; five go into a scroll area
    // held at this height.
    EXPECT_EQ(scroll->height(), 120);
    // No remembered snapshot: "Try again" does nothing and the card stays.
    button("card.removal.administrator.retry")->click();
    EXPECT_EQ(recorder.count("executeRemoval"), 0);
    // There is no settle() before the click, so the same card must look at the snapshot when it is
    // clicked, not when it was built.
    AppModelTestAccess::lastRemovalSnapshot(*mw.model) = AnalysisSnapshot{};
    button("card.removal.fullDiskAccess.retry")->click();
    EXPECT_EQ(recorder.count("executeRemoval"), 1);
    // Nothing left to retry: no "Try again" at all, though failures are listed.
    AppModelTestAccess::retryableFindings(*mw.model).clear();
    // The list is emptied before this outcome arrives, so its card finds nothing to retry. The
    // button for the settings does not depend on that list.
    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(0, 4));
    settle();
    EXPECT_EQ(button("card.removal.fullDiskAccess.retry"), nullptr);
    EXPECT_NE(button("card.removal.fullDiskAccess.openFullDiskAccess"), nullptr);
    // Escape dismisses the card at once, without settle(), and the snapshot kept for a retry is
    // forgotten along with the outcome.
    QTest::keyClick(overlay.get(), Qt::Key_Escape);
    EXPECT_EQ(mw.model->removalOutcome(), std::nullopt);
    EXPECT_EQ(AppModelTestAccess::lastRemovalSnapshot(*mw.model), std::nullopt);
}

// Two notices are pending from the start and the removal result goes first. Showing the settings
// hides its card but leaves the outcome in the model, which is why the same card is back once they
// close.
TEST_F(NoticeOverlayTest, OneCardAtATimeAndNoneOverDialogsOrSettings) {
    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(2, 0));
    AppModelTestAccess::set(mw.model->sentinelOffer, SentinelOffer{.appName = "Editor"});
    settle();
    EXPECT_EQ(cardName(), "card.removal");
    AppModelTestAccess::set(mw.model->showingSettings, true);
    settle();
    EXPECT_EQ(overlay->card(), nullptr);
    AppModelTestAccess::set(mw.model->showingSettings, false);
    settle();
    EXPECT_EQ(cardName(), "card.removal");
    // A card takes no click within the double-click interval of its appearance.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->card()->ignoresClicks(); }));
    // The point is in the corner of the outer card widget, not on the panel that card()->card()
    // returns, and a click there counts as a dismissal. The waiting offer then takes the free
    // place.
    QTest::mouseClick(overlay->card(), Qt::LeftButton, {}, QPoint(3, 3));
    settle();
    EXPECT_EQ(cardName(), "card.sentinel");
    QTest::keyClick(overlay.get(), Qt::Key_Return);
    EXPECT_EQ(recorder.count("acceptSentinelOffer"), 1);
    QTest::keyClick(overlay.get(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(mw.model->sentinelOffer(), std::nullopt);
    EXPECT_EQ(overlay->card(), nullptr);
}

// Both ways off this card clear the result, but they treat the kept rows differently: Force Empty
// leaves them for the confirmation that follows, while Done drops them.
TEST_F(NoticeOverlayTest, ForceEmptyHandsOverAndDoneForgetsTheKeptRows) {
    // One outcome of each sort gives the message its numbers: 12'000 bytes deleted become "12 KB",
    // so a KB is 1000 bytes here, and the blocked item is counted as "1 locked".
    DeleteReport report{.outcomes = {ItemOutcome::deleted("/t/a", 12'000), ItemOutcome::blocked("/t/b", BlockerKind::userLocked())}};
    AppModelTestAccess::pendingForceEmptyRows(*mw.model) = {LeftoverRow{.name = "b", .path = "/t/b"}};
    AppModelTestAccess::set(mw.model->deleteResult, DeleteResult{report, 2});
    settle();
    EXPECT_EQ(uiDump(overlay->card()->card()).toStdString(),
              "QWidget #dialogChrome.card\n"
              "  QWidget #card.delete.header\n"
              "    corvanta::SymbolLabel symbol=exclamationmark.triangle.fill\n"
              "    corvanta::TintedLabel #card.delete.message \"Deleted 1 item and freed 12 KB. Kept 1: 1 locked.\"\n"
              "  QWidget #card.delete.buttons\n"
              "    corvanta::CVButton #card.delete.forceEmpty \"Force Empty\" symbol=lock.open tooltip=\"Clear the lock "
              "on the locked items and permanently remove them. This cannot be undone.\"\n"
              "    corvanta::CVButton #card.delete.dismiss \"Done\" tooltip=\"Dismiss this summary.\"\n");
    button("card.delete.forceEmpty")->click();
    EXPECT_EQ(mw.model->deleteResult(), std::nullopt);
    EXPECT_TRUE(mw.model->pendingForceEmptyConfirmation());
    EXPECT_EQ(AppModelTestAccess::pendingForceEmptyRows(*mw.model).size(), 1u);

    // The click cleared the result and raised the confirmation, so both are put back by hand. The
    // row is still there from the first round, which gives Return something to forget.
    AppModelTestAccess::set(mw.model->pendingForceEmptyConfirmation, false);
    AppModelTestAccess::set(mw.model->deleteResult, DeleteResult{report, 2});
    settle();
    QTest::keyClick(overlay.get(), Qt::Key_Return);
    EXPECT_EQ(mw.model->deleteResult(), std::nullopt);
    EXPECT_TRUE(AppModelTestAccess::pendingForceEmptyRows(*mw.model).empty());
}

TEST_F(NoticeOverlayTest, HomebrewOfferWaitsForOtherWorkAndItsDismissLowersTheConfirmation) {
    AppModelTestAccess::set(mw.model->homebrewReconcileOffer, HomebrewReconcileOffer{"editor", "Editor"});
    AppModelTestAccess::set(mw.model->isWorking, true);
    settle();
    EXPECT_FALSE(button("card.homebrewOffer.update")->isEnabled());
    // A key press does not go through a click on the button, so the disabled button alone would
    // not prove that Return is held back while other work runs.
    QTest::keyClick(overlay.get(), Qt::Key_Return);
    EXPECT_EQ(recorder.count("requestHomebrewReconcile"), 0);
    AppModelTestAccess::set(mw.model->isWorking, false);
    settle();
    QTest::keyClick(overlay.get(), Qt::Key_Return);
    EXPECT_EQ(recorder.count("requestHomebrewReconcile"), 1);
    // The offer's confirmation is already up when the offer is dismissed. Both must go together,
    // or a confirmation would remain for an offer that no longer exists.
    AppModelTestAccess::set(mw.model->pendingHomebrewReconcileConfirm, true);
    overlay->dismiss(CVNotice::homebrewOffer);
    EXPECT_FALSE(mw.model->pendingHomebrewReconcileConfirm());
    EXPECT_EQ(mw.model->homebrewReconcileOffer(), std::nullopt);
}

TEST_F(NoticeOverlayTest, HomebrewResultHasReturnButNoEscape) {
    AppModelTestAccess::set(mw.model->homebrewReconcileResult, HomebrewCaskUninstallResult{false, "Error: Cask 'editor' is not installed"});
    settle();
    // The reported error has no full stop of its own, so the card adds one before its next
    // sentence: "is not installed" becomes "is not installed. Your uninstall".
    EXPECT_EQ(overlay->findChild<QWidget*>("card.homebrewResult.body")->property("text").toString().toStdString(),
              "Homebrew reported: Error: Cask 'editor' is not installed. Your uninstall already completed and is "
              "unaffected; you can run the brew command yourself.");
    // The settle() after Escape gives a delayed dismissal time to show up, so the check proves
    // that the key is really ignored.
    QTest::keyClick(overlay.get(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(mw.model->homebrewReconcileResult());
    QTest::keyClick(overlay.get(), Qt::Key_Return);
    EXPECT_EQ(mw.model->homebrewReconcileResult(), std::nullopt);
}

}  // namespace
}  // namespace corvanta
