/*
 * Runs the dialogs inside a complete root view to check what a single dialog cannot show: which
 * layer is on top, where keys go and when layers open and close. Tests raise pending flags on the
 * model, settle so that the overlay host catches up, then type into the sidebar's search field and
 * see which dialog reacts.
 */
#include "app/dialogs/NoticeOverlay.h"
#include "app/views/root/RootLayers.h"
#include "app/views/root/RootView.h"

#include "tests/app/kit/DialogFixtures.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Layer = OverlayHost::Layer;

class DialogLayersTest : public ::testing::Test {
protected:
    // The flows have to be filled in before the view is built, because they are moved into it. A
    // window that is never exposed fails here, and the test body is then skipped.
    void SetUp() override {
        RootView::Flows flows;
        flows.dialogs = recorder.flows;
        view = std::make_unique<RootView>(*mw.model, *mw.bridge, std::move(flows));
        view->resize(1180, 760);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void settle() {
        mw.bench.executor->runUntilIdle();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // A key typed where the focus happens to be: the sidebar's search field.
    void type(int key) { QTest::keyClick(view->findChild<QLineEdit*>("sidebar.search"), Qt::Key(key)); }

    MainWindowBench mw;
    RecordingDialogFlows recorder;
    // Declared last so that it is destroyed first, while the model, bridge and recorder it was
    // built from still exist.
    std::unique_ptr<RootView> view;
};

TEST_F(DialogLayersTest, KeysReachTheTopDialogWhereverTheFocusIs) {
    AppModelTestAccess::set(mw.model->deletePreview, AppTrashMutator::DeletePreview{2, 10, false, ""});
    AppModelTestAccess::openDelete(*mw.model, std::vector<LeftoverRow>(2));
    AppModelTestAccess::set(mw.model->pendingPutBackConfirmation, true);
    settle();
    // The later dialog lies on top: Return puts back, and the delete dialog below stays untouched.
    EXPECT_EQ(view->overlays().topLayer()->objectName(), "dialog.delete");
    // Return reaches the delete dialog, which is the top layer although put-back was raised later.
    // It has no Return shortcut, so nothing is recorded.
    type(Qt::Key_Return);
    EXPECT_EQ(recorder.count("confirmDelete"), 0);
    type(Qt::Key_Escape);
    EXPECT_FALSE(mw.model->pendingDeleteConfirmation());
    // Escape discards the preview along with the flag.
    EXPECT_EQ(mw.model->deletePreview(), std::nullopt);
    settle();
    EXPECT_EQ(view->overlays().topLayer()->objectName(), "dialog.putBack");
    // The same key now confirms, because put-back became the top layer once the delete dialog had
    // closed.
    type(Qt::Key_Return);
    EXPECT_EQ(recorder.count("confirmPutBack"), 1);
}

TEST_F(DialogLayersTest, TheNoticeLayerIsOpenOnlyWhileACardIsDue) {
    EXPECT_FALSE(view->overlays().isOpen(noticeLayer));
    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(2, 0));
    settle();
    ASSERT_TRUE(view->overlays().isOpen(noticeLayer));
    AppModelTestAccess::set(mw.model->pendingTrashConfirmation, true);
    settle();
    // A pending dialog takes the notice layer down but leaves the removal outcome in the model, so
    // the card comes back after the first Escape. The second Escape then reaches the notice and
    // clears the outcome.
    EXPECT_FALSE(view->overlays().isOpen(noticeLayer));
    EXPECT_TRUE(view->overlays().isOpen(overlayLayerOf(ModalLayer::trashConfirmation)));
    type(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(view->overlays().isOpen(noticeLayer));
    type(Qt::Key_Escape);
    settle();
    EXPECT_EQ(mw.model->removalOutcome(), std::nullopt);
    EXPECT_FALSE(view->overlays().isOpen(noticeLayer));
}

TEST_F(DialogLayersTest, TheSetupDialogRefreshesOnTheRootTick) {
    mw.bench.helperManager->currentStatus = LoginItemStatus::notRegistered;
    AppModelTestAccess::set(mw.model->pendingHelperSetupInfo, true);
    settle();
    ASSERT_TRUE(view->overlays().isOpen(overlayLayerOf(ModalLayer::helperSetup)));
    // Changing the status here tells the model nothing; it learns of it when the root's tick
    // refreshes the readiness. The zero interval makes that tick fire at once, and the wait allows
    // up to 5000 ms.
    mw.bench.helperManager->currentStatus = LoginItemStatus::requiresApproval;
    view->helperSetupTick()->setInterval(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mw.model->helperReadiness() == HelperReadiness::needsApproval; }, 5000));
    settle();
    EXPECT_EQ(view->findChild<QWidget*>("dialog.helperSetup.step1")->accessibleName(),
              "Step 1, Install the helper, done");
}

}  // namespace
}  // namespace corvanta
