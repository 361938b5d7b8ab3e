/*
 * Shows the password-free setup dialog on a test bench and follows it from step to step. The
 * bench's helper manager supplies the system status and the answer to a registration, the model
 * turns them into a readiness, and the dialog redraws its steps from that. The status or error a
 * test starts from has to be set before show(), which refreshes the readiness before it builds the
 * dialog.
 */
#include "app/dialogs/HelperSetupDialog.h"

#include "app/views/design/buttons/CVButton.h"
#include "tests/app/kit/DialogFixtures.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

class HelperSetupDialogTest : public ::testing::Test {
protected:
    // Raises the flag and refreshes the readiness before construction, so the first rendering
    // already reflects the bench's current status.
    std::unique_ptr<HelperSetupDialog> show() {
        AppModelTestAccess::set(mw.model->pendingHelperSetupInfo, true);
        mw.model->refreshHelperReadiness();
        auto dialog = std::make_unique<HelperSetupDialog>(*mw.model, *mw.bridge, &tick, recorder.flows);
        dialog->resize(900, 760);
        dialog->show();
        settle();
        return dialog;
    }

    // Fires the tick once, as a second passing would.
    void fireTick() {
        // Single shot keeps the timer from firing again during a later settle(), and the zero
        // delay makes it due in the very next pass of the event loop.
        tick.setSingleShot(true);
        tick.start(0);
        QApplication::processEvents();
    }

    void settle() {
        mw.bench.executor->runUntilIdle();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    MainWindowBench mw;
    RecordingDialogFlows recorder;
    // Passed to the dialog but started only by fireTick(), so no refresh by tick happens unless a
    // test asks for one.
    QTimer tick;
};

// Three kinds of row appear together: the due step has instructions and the button, the later step
// has instructions only, and the finished step has just its title and a check mark.
TEST_F(HelperSetupDialogTest, NotInstalledShowsTheStepsWithTheFirstDue) {
    mw.bench.helperManager->currentStatus = LoginItemStatus::notRegistered;
    auto dialog = show();
    EXPECT_EQ(uiDump(dialog->card()).toStdString(),
              "QWidget #dialogChrome.card\n"
              "  corvanta::TintedLabel #dialog.helperSetup.title \"Password-Free Removal\"\n"
              "  QWidget #dialog.helperSetup.status\n"
              "    corvanta::SymbolLabel symbol=lock.shield\n"
              "    corvanta::TintedLabel \"Finish these steps so protected apps (like Mac App Store apps) move to the "
              "Trash without your administrator password. Items always stay recoverable in the Trash. This window "
              "updates as you go.\"\n"
              "  QWidget #dialog.helperSetup.steps\n"
              "    QWidget #dialog.helperSetup.step1\n"
              "      corvanta::StepMark symbol=1.circle tooltip=\"Not done yet.\"\n"
              "      corvanta::TintedLabel \"Install the helper\"\n"
              "      corvanta::TintedLabel \"macOS asks for your administrator password once.\"\n"
              "      corvanta::CVButton #dialog.helperSetup.step \"Install Helper…\" tooltip=\"Install the one-time "
              "helper. macOS asks for your administrator password. Nothing is removed.\"\n"
              "    QWidget #dialog.helperSetup.step2\n"
              "      corvanta::StepMark symbol=2.circle tooltip=\"Not done yet.\"\n"
              "      corvanta::TintedLabel \"Switch the helper on\"\n"
              "      corvanta::TintedLabel \"In Login Items & Extensions, find the list of apps allowed to run in the "
              "background and turn on the switch next to Corvanta. The Extensions list further down is a different "
              "setting.\"\n"
              "    QWidget #dialog.helperSetup.step3\n"
              "      corvanta::StepMark symbol=checkmark.circle.fill tooltip=\"Done.\"\n"
              "      corvanta::TintedLabel \"Give Corvanta Full Disk Access\"\n"
              "  QWidget #dialog.helperSetup.buttons\n"
              "    corvanta::CVButton #dialog.helperSetup.dismiss \"Done\" tooltip=\"Close this window. You can finish "
              "setup later from Settings.\"\n");
    // The accessible name is not part of the dump, so it needs its own check.
    EXPECT_EQ(dialog->findChild<QWidget*>("dialog.helperSetup.step1")->accessibleName(),
              "Step 1, Install the helper, not done");
}

TEST_F(HelperSetupDialogTest, ReturnRunsTheDueStepAndTicksFollowTheSystem) {
    mw.bench.helperManager->currentStatus = LoginItemStatus::notRegistered;
    // The answer the bench gives to the next registration. With needsApproval the first step
    // finishes and the second becomes due.
    mw.bench.helperManager->registerAnswer = HelperReadiness::needsApproval;
    auto dialog = show();
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    settle();
    // Return pressed the due step's button, which registered the helper once. The dialog stays
    // pending because setup is not finished.
    EXPECT_EQ(mw.bench.helperManager->registerCalls, 1);
    EXPECT_TRUE(mw.model->pendingHelperSetupInfo());
    // The object name belongs to whichever step is due, so the same lookup now finds the button of
    // step 2.
    EXPECT_EQ(dialog->findChild<CVButton*>("dialog.helperSetup.step")->text(), "Open Login Items");
    // No settings window holds the switch: the click is the consent and switches the job on.
    mw.bench.helperManager->registerAnswer = HelperReadiness::ready;
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    settle();
    // The second Return registers again instead of only opening settings, so the count goes from 1
    // to 2, and the ready answer completes step 2.
    EXPECT_EQ(mw.bench.helperManager->registerCalls, 2);
    EXPECT_EQ(dialog->findChild<QWidget*>("dialog.helperSetup.step2")->accessibleName(),
              "Step 2, Switch the helper on, done");
}

// The error is set before the dialog is shown. A tick refreshes the readiness but must not wipe
// the message before the user has read it.
TEST_F(HelperSetupDialogTest, AnErrorStaysAcrossTicksUntilEscapeCloses) {
    AppModelTestAccess::set(mw.model->helperSetupError, "Password-free removal could not be set up.");
    auto dialog = show();
    fireTick();
    settle();
    EXPECT_NE(dialog->findChild<QWidget*>("dialog.setupError"), nullptr);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    // Closing clears the flag and the error together, so the message does not linger in the model.
    EXPECT_FALSE(mw.model->pendingHelperSetupInfo());
    EXPECT_EQ(mw.model->helperSetupError(), std::nullopt);
}

}  // namespace
}  // namespace corvanta
