/*
 * Builds real confirmation dialogs on a test model and checks what they draw and what their
 * buttons, keys and scrim clicks do. A test puts the model into a state, shows the dialog for one
 * ConfirmationKind, acts on it, and then reads the widget tree, the model's pending flags or the
 * recorded flow calls. The recorder stands behind the dialog's flows, so a confirmation appears as
 * a counted call. A model change made while a dialog is open reaches its widgets only through
 * queued work, so settle() has to run before the widgets are inspected again.
 */
#include "app/dialogs/ConfirmationDialog.h"

#include "app/views/design/buttons/CVButton.h"
#include "tests/app/kit/DialogFixtures.h"
#include "tests/app/kit/DoubleClickInterval.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The bench and recorder are fixture members while dialogs are locals of the test body, so a
// dialog is destroyed before the model, bridge and flows it was built from.
class ConfirmationDialogTest : public ::testing::Test {
protected:
    // Gives the window a known size of 900 by 700, which the width checks below depend on, and
    // settles so the returned dialog is laid out. A test that replaces one of the recorder's flows
    // has to do so before calling this, because the flows are handed over at construction.
    std::unique_ptr<ConfirmationDialog> show(ConfirmationKind kind) {
        auto dialog = std::make_unique<ConfirmationDialog>(kind, *mw.model, *mw.bridge, recorder.flows);
        dialog->resize(900, 700);
        dialog->show();
        settle();
        return dialog;
    }

    // Runs the executor first because its work may post Qt events, then processes events twice so
    // that events posted during the first pass are handled too.
    void settle() {
        mw.bench.executor->runUntilIdle();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Searches the whole widget tree by object name and returns null if there is no such button,
    // which the readiness test uses to prove that the set-up button is gone.
    static CVButton* button(const QWidget& dialog, const char* name) { return dialog.findChild<CVButton*>(name); }

    MainWindowBench mw;
    RecordingDialogFlows recorder;
};

// The argument 1 is the number of protected findings, not the size of the selection: the message
// counts 2 items while the advisory counts 1 protected item.
TEST_F(ConfirmationDialogTest, TrashDialogInThePasswordCaseWithASetupError) {
    selectProtectedFindings(*mw.model, 1);
    AppModelTestAccess::set(mw.model->pendingHelperReadiness, HelperReadiness::notInstalled);
    AppModelTestAccess::set(mw.model->helperSetupError, "Password-free removal could not be set up (the helper is missing)");
    AppModelTestAccess::set(mw.model->pendingTrashConfirmation, true);
    auto dialog = show(ConfirmationKind::trash);
    // Comparing the whole card as text pins widget order, object names, wording and tooltips
    // together, so a change to any of them has to be repeated here.
    EXPECT_EQ(uiDump(dialog->card()).toStdString(),
              "QWidget #dialogChrome.card\n"
              "  corvanta::TintedLabel #dialog.trash.title \"Move selected items to Trash?\"\n"
              "  corvanta::TintedLabel #dialog.trash.message \"2 items will be moved to the macOS Trash. Corvanta never "
              "permanently deletes them. Protected items may require separate review.\"\n"
              "  corvanta::RoundedPanel #dialog.advisory\n"
              "    corvanta::SymbolLabel symbol=lock.shield\n"
              "    corvanta::TintedLabel \"1 protected item needs administrator rights. Set up a one-time approval so "
              "future protected removals need no password, or continue to use your password this time. Items stay "
              "recoverable in the Trash.\"\n"
              "  corvanta::RoundedPanel #dialog.setupError\n"
              "    corvanta::SymbolLabel symbol=exclamationmark.triangle\n"
              "    corvanta::TintedLabel \"Password-free removal could not be set up (the helper is missing)\"\n"
              "  QWidget #dialog.trash.buttons\n"
              "    corvanta::CVButton #dialog.trash.cancel \"Cancel\" tooltip=\"Keep every selected item in its current "
              "location.\"\n"
              "    corvanta::CVButton #dialog.trash.setup \"Set Up Password-Free Removal…\" tooltip=\"Show the steps "
              "that let protected items move to the Trash with no password. Nothing is removed yet.\"\n"
              "    corvanta::CVButton #dialog.trash.confirm \"Use Password\" tooltip=\"Move everything to the Trash now, "
              "using your administrator password for the protected items this time.\"\n");

    // The three buttons keep their full titles: the card widens rather than clip them.
    auto* setUp = button(*dialog, "dialog.trash.setup");
    // The size hint is the width the button asks for to show its full title, so equality means the
    // layout did not squeeze it.
    EXPECT_EQ(setUp->width(), setUp->sizeHint().width());
    // Widening has a limit: in the 900 wide window the card must still leave the outer padding
    // free on both sides.
    EXPECT_LE(dialog->card().width(), dialog->width() - 2 * CenteredDialogChrome::outerPadding);

    // The set-up button hands over to the setup dialog without moving anything.
    setUp->click();
    // No settle() is needed before these checks, because the click changes both flags before it
    // returns.
    EXPECT_FALSE(mw.model->pendingTrashConfirmation());
    EXPECT_TRUE(mw.model->pendingHelperSetupInfo());
    EXPECT_EQ(recorder.count("confirmTrash"), 0);
}

// One dialog stays open while the readiness changes under it, so this covers the live update as
// well as the first rendering.
TEST_F(ConfirmationDialogTest, TrashDialogFollowsTheSampledReadiness) {
    selectProtectedFindings(*mw.model, 2);
    AppModelTestAccess::set(mw.model->pendingHelperReadiness, HelperReadiness::needsApproval);
    AppModelTestAccess::set(mw.model->pendingTrashConfirmation, true);
    auto dialog = show(ConfirmationKind::trash);
    EXPECT_EQ(button(*dialog, "dialog.trash.setup")->text(), "Finish Setup…");
    EXPECT_EQ(button(*dialog, "dialog.trash.confirm")->text(), "Use Password");

    // Ready for password-free removal: no set-up button, the ordinary confirmation.
    mw.model->sampleFullDiskAccess();
    // Readiness alone does not make removal password-free, so disk access is sampled first and the
    // assertion below checks the combined value. With ready but no combined readiness, the set-up
    // button would still be offered.
    AppModelTestAccess::set(mw.model->pendingHelperReadiness, HelperReadiness::ready);
    settle();
    ASSERT_TRUE(mw.model->pendingPasswordFreeReady());
    // The lookup also finds hidden widgets, so null means the button was removed from the tree and
    // not merely hidden.
    EXPECT_EQ(button(*dialog, "dialog.trash.setup"), nullptr);
    EXPECT_EQ(button(*dialog, "dialog.trash.confirm")->text(), "Move to Trash");
    // The advisory remains even with the ordinary buttons, while the error panel is absent because
    // no setup error was set.
    EXPECT_NE(dialog->findChild<QWidget*>("dialog.advisory"), nullptr);
    EXPECT_EQ(dialog->findChild<QWidget*>("dialog.setupError"), nullptr);
}

// The setup error is set only so that the end of the test can show that cancelling clears it.
TEST_F(ConfirmationDialogTest, ScrimClickCancelsTheTrashDialogAndKeepsTheSelection) {
    selectProtectedFindings(*mw.model, 2);
    AppModelTestAccess::set(mw.model->helperSetupError, "failed");
    AppModelTestAccess::set(mw.model->pendingTrashConfirmation, true);
    // The long interval makes sure the first click counts as part of a double click, however
    // slowly the test runs. It has to be in place before the dialog is shown.
    DoubleClickInterval interval(60'000);
    auto dialog = show(ConfirmationKind::trash);
    // The second click of the double click that raised it does not close it.
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(mw.model->pendingTrashConfirmation());
    // With an interval of zero the guard has expired, so from here on only the position of a click
    // decides what it does.
    interval.set(0);
    // Inside the card nothing happens.
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, dialog->card().geometry().center());
    EXPECT_TRUE(mw.model->pendingTrashConfirmation());
    // The same point as the first click, near the window corner and outside the centred card, now
    // cancels. Only the interval differs between the two clicks.
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(mw.model->pendingTrashConfirmation());
    // Cancelling drops the flag and the error together but leaves both selected findings in place,
    // so the user can try again.
    EXPECT_EQ(mw.model->helperSetupError(), std::nullopt);
    EXPECT_EQ(mw.model->selectedFindingIDs().size(), 2u);
}

TEST_F(ConfirmationDialogTest, ReturnConfirmsExceptOnPermanentDeletionsAndEscapeCancels) {
    // The delete dialog disables its confirm button until a preview exists. With one in place,
    // Return doing nothing there comes from the missing shortcut and not from a disabled button.
    AppModelTestAccess::set(mw.model->deletePreview, AppTrashMutator::DeletePreview{1, 10, false, ""});
    struct Case {
        ConfirmationKind kind;
        // A pointer, so the loop can raise the flag before showing the dialog and read the same
        // flag after Escape.
        Published<bool>* flag;
        const char* confirm;  // the flow Return calls, or nullptr
    };
    const Case cases[] = {
        {ConfirmationKind::trash, &mw.model->pendingTrashConfirmation, "confirmTrash"},
        {ConfirmationKind::reset, &mw.model->pendingResetConfirmation, "confirmResetToDefaults"},
        {ConfirmationKind::putBack, &mw.model->pendingPutBackConfirmation, "confirmPutBack"},
        {ConfirmationKind::deleteItems, &mw.model->pendingDeleteConfirmation, nullptr},
        {ConfirmationKind::neutralize, &mw.model->pendingNeutralizeConfirmation, "confirmNeutralizeBackgroundItem"},
        {ConfirmationKind::forceEmpty, &mw.model->pendingForceEmptyConfirmation, nullptr},
        {ConfirmationKind::homebrew, &mw.model->pendingHomebrewReconcileConfirm, "confirmHomebrewReconcile"},
    };
    for (const Case& c : cases) {
        AppModelTestAccess::set(*c.flag, true);
        auto dialog = show(c.kind);
        // A copy of the calls so far. Whatever was recorded by earlier cases or while this dialog
        // was being built is then not mistaken for an effect of Return.
        const auto before = *recorder.calls;
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        if (c.confirm != nullptr) {
            // The recorder is shared by the whole loop, so a count of 1 holds only because no flow
            // name appears twice in the table.
            EXPECT_EQ(recorder.count(c.confirm), 1) << c.confirm;
        } else {
            EXPECT_EQ(*recorder.calls, before) << dialog->objectName().toStdString();
        }
        // Escape goes to the same dialog after Return, so it must lower the flag in the confirmed
        // cases too.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_FALSE((*c.flag)()) << dialog->objectName().toStdString();
    }
}

// Both row lists are filled before the first cancel. The single row found at the end therefore
// survived the put-back cancel as well as the force-empty one.
TEST_F(ConfirmationDialogTest, CancellingPutBackForgetsItsRowsAndForceEmptyKeepsThem) {
    AppModelTestAccess::openPutBack(*mw.model, {LeftoverRow{.name = "a", .path = "/t/a"}});
    AppModelTestAccess::pendingForceEmptyRows(*mw.model) = {LeftoverRow{.name = "b", .path = "/t/b"}};
    auto putBack = show(ConfirmationKind::putBack);
    button(*putBack, "dialog.putBack.cancel")->click();
    EXPECT_TRUE(AppModelTestAccess::pendingPutBackRows(*mw.model).empty());
    AppModelTestAccess::set(mw.model->pendingForceEmptyConfirmation, true);
    auto forceEmpty = show(ConfirmationKind::forceEmpty);
    button(*forceEmpty, "dialog.forceEmpty.cancel")->click();
    EXPECT_EQ(AppModelTestAccess::pendingForceEmptyRows(*mw.model).size(), 1u);
    // The text is read through the Qt property, which avoids naming the label class. The singular
    // wording matches the one row that is still pending.
    EXPECT_EQ(forceEmpty->findChild<QWidget*>("dialog.forceEmpty.message")->property("text").toString().toStdString(),
              "1 item is locked (its user immutable flag is set). Force Empty clears that lock and permanently removes "
              "it. This cannot be undone.");
}

TEST_F(ConfirmationDialogTest, DeleteDialogTitlesItsRowsAndWaitsForThePreview) {
    // The rows are identical because only their number matters here: 120 rows give the title its
    // "120 items".
    AppModelTestAccess::openDelete(*mw.model, std::vector<LeftoverRow>(120, LeftoverRow{.name = "x", .path = "/t/x"}));
    auto dialog = show(ConfirmationKind::deleteItems);
    EXPECT_FALSE(button(*dialog, "dialog.delete.confirm")->isEnabled());
    // The preview arrives while the dialog is open. It enables the confirm button, and its true
    // flag adds the warning row seen in the dump.
    AppModelTestAccess::set(mw.model->deletePreview, AppTrashMutator::DeletePreview{120, 1 << 20, true, "Delete Permanently"});
    settle();
    EXPECT_EQ(uiDump(dialog->card()).toStdString(),
              "QWidget #dialogChrome.card\n"
              "  corvanta::TintedLabel #dialog.delete.title \"Permanently delete 120 items?\"\n"
              "  corvanta::TintedLabel #dialog.delete.message \"These items will be permanently removed from your "
              "Trash and cannot be recovered.\"\n"
              "  QWidget #dialog.delete.warning\n"
              "    corvanta::SymbolLabel symbol=exclamationmark.triangle.fill\n"
              "    corvanta::TintedLabel \"This is a large, permanent removal - the items cannot be recovered "
              "afterward.\"\n"
              "  QWidget #dialog.delete.buttons\n"
              "    corvanta::CVButton #dialog.delete.cancel \"Cancel\" tooltip=\"Leave the selected items in the "
              "Trash.\"\n"
              "    corvanta::CVButton #dialog.delete.confirm \"Delete\" tooltip=\"Permanently remove the selected "
              "items. This cannot be undone.\"\n");
    // Reopening with one row updates the dialog already on screen: the title turns singular, and
    // the new preview's false flag removes the warning.
    AppModelTestAccess::openDelete(*mw.model, {LeftoverRow{.name = "x", .path = "/t/x"}});
    AppModelTestAccess::set(mw.model->deletePreview, AppTrashMutator::DeletePreview{1, 10, false, ""});
    settle();
    EXPECT_EQ(dialog->findChild<QWidget*>("dialog.delete.title")->property("text").toString(),
              "Permanently delete 1 item?");
    EXPECT_EQ(dialog->findChild<QWidget*>("dialog.delete.warning"), nullptr);
    button(*dialog, "dialog.delete.confirm")->click();
    EXPECT_EQ(recorder.count("confirmDelete"), 1);
}

// The text is 80 times 9 characters, 720 in all, far too long for one line. The card first stops
// at its maximum width, then narrows with the window: at 400 wide it gets 400 minus the padding on
// both sides.
TEST_F(ConfirmationDialogTest, ALongMessageWrapsInsideTheWidestCard) {
    std::string words;
    for (int i = 0; i < 80; ++i) words += "settings ";
    recorder.flows.resetConfirmationMessage = [words] { return words; };
    auto dialog = show(ConfirmationKind::reset);
    EXPECT_EQ(dialog->card().width(), CenteredDialogChrome::cardMaximumWidth);
    dialog->resize(400, 700);
    settle();
    EXPECT_EQ(dialog->card().width(), 400 - 2 * CenteredDialogChrome::outerPadding);
}

}  // namespace
}  // namespace corvanta
