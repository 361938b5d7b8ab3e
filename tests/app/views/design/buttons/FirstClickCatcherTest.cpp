/*
 * Checks that a click on a control in an inactive window runs the catcher's action in place of the
 * control's own click, and that otherwise the control gets it. The rules are tested first as plain
 * functions. The fixture then moves the activation between two real windows, clicks at the
 * control's place and compares the count of actions with the control's clicked signals.
 */
#include "app/views/design/buttons/FirstClickCatcher.h"
#include "app/views/design/buttons/FirstClickRules.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(FirstClickRules, CatchOnlyWhenEnabledInAWindowThatIsNotKey) {
    // Evaluated at compile time, so a change of this rule stops the build instead of failing a
    // test run.
    static_assert(FirstClickRules::acceptsFirstMouse());
    struct Case {
        bool enabled, inWindow, key, catches;
    };
    for (const auto& [enabled, inWindow, key, catches] : {
             Case{true, true, false, true},
             Case{true, true, true, false},
             Case{true, false, false, false},
             Case{false, true, false, false},
             Case{false, true, true, false},
         }) {
        EXPECT_EQ(FirstClickRules::catchesClick(enabled, inWindow, key), catches) << enabled << inWindow << key;
    }
    EXPECT_TRUE(FirstClickRules::runsAction(true));
    EXPECT_FALSE(FirstClickRules::runsAction(false));
}

// A window with one button under a catcher, and another window to take the focus away.
class FirstClickCatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(200, 80);
        control_ = new QPushButton("Rescan", &window_);
        control_->setGeometry(20, 20, 80, 30);
        catcher_ = new FirstClickCatcher(control_, [this] { ++actions_; });
        other_.resize(50, 50);
        window_.show();
        other_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other_));
    }

    // A failed ASSERT leaves only this helper, and the calling test carries on after it.
    void activate(QWidget& window) {
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }));
    }

    // Clicks where the control is, as the platform would: at the widget found under the point.
    void clickControl() {
        // The control spans (20, 20) to (99, 49), so the centre is (59, 34) in window coordinates.
        // The click position below is local to the widget found there.
        const QPoint point = control_->geometry().center();
        QTest::mouseClick(window_.childAt(point), Qt::LeftButton, {}, QPoint(40, 15));
    }

    QWidget window_;
    QWidget other_;
    QPushButton* control_ = nullptr;
    FirstClickCatcher* catcher_ = nullptr;
    int actions_ = 0;
};

TEST_F(FirstClickCatcherTest, CatchesTheFirstClickOfAnInactiveWindowOnce) {
    activate(other_);
    EXPECT_TRUE(catcher_->catchesClicks());
    QSignalSpy clicked(control_, &QPushButton::clicked);
    clickControl();
    // Both counts matter: one action and no clicked signal show that the click was taken over, not
    // handled twice.
    EXPECT_EQ(actions_, 1);
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(FirstClickCatcherTest, LetsClicksThroughWhileTheWindowIsKey) {
    activate(window_);
    EXPECT_FALSE(catcher_->catchesClicks());
    QSignalSpy clicked(control_, &QPushButton::clicked);
    clickControl();
    EXPECT_EQ(actions_, 0);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(FirstClickCatcherTest, ADisabledCatcherNeverActsNorIntercepts) {
    catcher_->setCatcherEnabled(false);
    // The other window is active, which is the situation where an enabled catcher would act, so
    // the switch alone explains the click reaching the control.
    activate(other_);
    EXPECT_FALSE(catcher_->catchesClicks());
    QSignalSpy clicked(control_, &QPushButton::clicked);
    clickControl();
    EXPECT_EQ(actions_, 0);
    EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
}  // namespace corvanta
