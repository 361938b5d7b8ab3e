/*
 * Shows a root window on a bench model and checks what the model's state lays over it: the
 * settings popover, the onboarding sheet and the click catchers on two toolbar buttons. A test
 * acts by a click, a key or a direct write to a model field, lets the window catch up with
 * settle(), and then compares the model's flag with the overlay host. The onboarding tests write
 * the stored onboarded key before they build a window, as they test how a window starts.
 */
#include "app/dialogs/onboarding/OnboardingView.h"
#include "app/dialogs/settings/SettingsPopover.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/buttons/FirstClickCatcher.h"
#include "app/views/design/surfaces/PopoverShape.h"
#include "app/views/root/RootText.h"
#include "app/views/root/RootLayers.h"
#include "app/views/root/RootView.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Layer = OverlayHost::Layer;

class RootSettingsTest : public ::testing::Test {
protected:
    std::unique_ptr<RootView> show() {
        // The view works on the model and bridge that mw owns. Tests keep it in a local, which is
        // destroyed before the fixture and its mw.
        auto view = mw.showRootView();
        settle();
        return view;
    }

    void settle() { mw.settle(); }

    // GoogleTest builds a new fixture object for each test, so no test sees the bench of another.
    MainWindowBench mw;
};

TEST_F(RootSettingsTest, SettingsHangsUnderItsButtonAndClosesOnAClickOutsideOrEscape) {
    auto view = show();
    auto* button = view->findChild<CVButton*>("toolbar.settings");
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    ASSERT_TRUE(view->overlays().isOpen(overlayLayerOf(ModalLayer::settings)));
    auto* popover = view->findChild<SettingsPopover*>("settings");
    ASSERT_NE(popover, nullptr);
    // Both rectangles are mapped into the root view's coordinates, since positions within
    // different parents can't be compared.
    const QRect panel(popover->mapTo(view.get(), QPoint(0, 0)), popover->size());
    const QRect anchor(button->mapTo(view.get(), QPoint(0, 0)), button->size());
    // QRect::bottom() is the last row inside the rectangle. A button at y 10 with height 28 has
    // bottom() 37, so the first row below it is 38 and the panel starts arrowHeight under that.
    EXPECT_EQ(panel.top(), anchor.bottom() + 1 + popover_shape::arrowHeight);
    EXPECT_LE(panel.right(), view->width() - popover_shape::windowMargin);
    EXPECT_TRUE(view->rect().contains(panel));

    // The button keeps it open; a click elsewhere closes it.
    QTest::mouseClick(view->overlays().layer(overlayLayerOf(ModalLayer::settings)), Qt::LeftButton, {}, anchor.center());
    settle();
    EXPECT_TRUE(mw.model->showingSettings());
    // The point has to lie away from both the button and the panel, as a click on either isn't a
    // click outside.
    QTest::mouseClick(view->overlays().layer(overlayLayerOf(ModalLayer::settings)), Qt::LeftButton, {}, QPoint(200, 400));
    settle();
    EXPECT_FALSE(mw.model->showingSettings());
    EXPECT_FALSE(view->overlays().isOpen(overlayLayerOf(ModalLayer::settings)));

    // Opened by the flag alone this time, which shows that the layer follows the model and not the
    // button's click.
    AppModelTestAccess::set(mw.model->showingSettings, true);
    settle();
    ASSERT_TRUE(view->overlays().isOpen(overlayLayerOf(ModalLayer::settings)));
    // The key goes to the search field behind the popover, so Escape has to work wherever the
    // keyboard is.
    QTest::keyClick(view->findChild<QLineEdit*>("sidebar.search"), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(mw.model->showingSettings());
}

TEST_F(RootSettingsTest, OnboardingShowsOnFirstStartOnlyAndReturnDismissesIt) {
    mw.bench.defaults->setBool(AppModel::onboardedKey, false);
    {
        // The scope destroys the first window before the second is built on the same bench,
        // leaving the stored key to carry the dismissal over.
        auto view = show();
        ASSERT_TRUE(view->overlays().isOpen(overlayLayerOf(ModalLayer::onboarding)));
        EXPECT_NE(view->findChild<OnboardingView*>("onboarding"), nullptr);
        QTest::keyClick(view->findChild<QLineEdit*>("sidebar.search"), Qt::Key_Return);
        settle();
        EXPECT_FALSE(view->overlays().isOpen(overlayLayerOf(ModalLayer::onboarding)));
        EXPECT_TRUE(mw.bench.defaults->boolForKey(AppModel::onboardedKey));
    }
    auto again = show();
    EXPECT_FALSE(again->overlays().isOpen(overlayLayerOf(ModalLayer::onboarding)));
}

TEST_F(RootSettingsTest, EscapeAlsoCountsAsHavingSeenTheOnboarding) {
    mw.bench.defaults->setBool(AppModel::onboardedKey, false);
    auto view = show();
    ASSERT_TRUE(view->overlays().isOpen(overlayLayerOf(ModalLayer::onboarding)));
    QTest::keyClick(view->findChild<QLineEdit*>("sidebar.search"), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view->overlays().isOpen(overlayLayerOf(ModalLayer::onboarding)));
    EXPECT_TRUE(mw.bench.defaults->boolForKey(AppModel::onboardedKey));
}

TEST_F(RootSettingsTest, TheWindowGrowsOnceToHoldTheWelcomeSheet) {
    mw.bench.defaults->setBool(AppModel::onboardedKey, false);
    // Built by hand instead of with show(), because the height of 300 must be set before the
    // window first appears.
    auto view = std::make_unique<RootView>(*mw.model, *mw.bridge);
    view->resize(1180, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const int top = view->frameGeometry().top();
    const int available = view->screen()->availableGeometry().height();
    const int sheet = view->findChild<OnboardingView*>("onboarding")->height();
    // The screen caps the goal: a 600 pixel sheet on a 900 pixel screen wants 636, a 900 pixel
    // sheet wants 900.
    const int wanted = std::min(sheet + 36, available);
    // With a goal of 300 or less, the window would already be tall enough and the test would show
    // no growth.
    ASSERT_GT(wanted, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->height() >= wanted; }, 3000)) << view->height();
    EXPECT_LE(view->frameGeometry().height(), available);
    // The window may move up only as far as the goal needs. If the usable screen ends at row 899
    // and 636 is wanted, a window at 300 may rise to 264, while one at 100 must not go above 100.
    EXPECT_GE(view->frameGeometry().top(), std::min(top, view->screen()->availableGeometry().bottom() + 1 - wanted));

    // Once only: a window made smaller again stays so.
    view->resize(1180, 300);
    settle();
    // Compared with the goal and not with 300, so a minimum height somewhat above 300 doesn't fail
    // the test.
    EXPECT_LT(view->height(), wanted);
}

TEST_F(RootSettingsTest, FirstClicksCatchersCoverRescanAndSettings) {
    auto view = show();
    EXPECT_TRUE(view->settingsCatcher().isCatcherEnabled());
    EXPECT_TRUE(view->rescanCatcher().isCatcherEnabled());
    // Nothing but isWorking changes here, so the rescan catcher going off while the settings
    // catcher stays on is due to that flag.
    AppModelTestAccess::set(mw.model->isWorking, true);
    settle();
    EXPECT_FALSE(view->rescanCatcher().isCatcherEnabled());
    EXPECT_TRUE(view->settingsCatcher().isCatcherEnabled());
}

}  // namespace
}  // namespace corvanta
