/*
 * Runs MainWindowFrame against real windows and checks what it restores, what it saves and what it
 * leaves alone. A test typically writes a descriptor into the defaults, shows a window and has the
 * tracker adopt it. Adoption applies the saved frame, fitted to the screen, and later moves and
 * resizes find their way back into the defaults. Those saves are delayed, so the tests turn the
 * event loop until the stored text matches. The last test needs no window and checks the rule for
 * moving a frame onto an area.
 */
#include "app/shell/MainWindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowFit.h"

namespace corvanta {
namespace {

// The offscreen platform has one screen; its visible area is the whole screen.
class MainWindowFrameTest : public ::testing::Test {
protected:
    // The minimums lie below the frames the tests restore, such as 500 by 420, so that the window
    // can take those sizes unchanged.
    MainWindowFrameTest() : frame_(defaults_, fit_) {
        window_.setMinimumContentHeight(400);
        window_.contentSlot()->setMinimumWidth(200);
    }
    QRect visibleArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Nullopt means either that nothing is saved or that the text can't be read.
    std::optional<QRect> savedFrame() const {
        const auto text = defaults_.stringForKey(MainWindowFrame::defaultsKey);
        return text ? MainWindowFit::frameFromDescriptor(*text) : std::nullopt;
    }
    // The window must be exposed before it is adopted, since the size of its title bar and borders
    // is known for certain only once the platform has shown it. A test sets its saved frame before
    // this call, because adoption is what applies it.
    void showAndAdopt() {
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        frame_.adopt(&window_, window_.contentSlot());
    }

    InMemoryUserDefaults defaults_;
    WindowFit fit_;
    // Declared after the two objects it is built from and before window_, so the window is
    // destroyed first and the tracker outlives it.
    MainWindowFrame frame_;
    MainWindow window_;
};

TEST_F(MainWindowFrameTest, ASavedFrameTallerThanTheScreenIsCutToTheVisibleArea) {
    const QRect visible = visibleArea();
    defaults_.set(MainWindowFrame::defaultsKey, PlistValue(MainWindowFit::descriptor(
                                                    QRect(30, 40, 500, visible.height() + 300), QRect())));
    showAndAdopt();
    QCoreApplication::processEvents();
    // The outer frame, title bar and all, is what must fit.
    EXPECT_EQ(window_.frameGeometry().top(), visible.y());
    EXPECT_EQ(window_.frameGeometry().height(), visible.height());
    // Left and width already fit and must stay as saved. The defaults then hold the fitted
    // geometry, no longer the one that was 300 too tall.
    EXPECT_EQ(window_.geometry().left(), 30);
    EXPECT_EQ(window_.geometry().width(), 500);
    EXPECT_EQ(savedFrame(), window_.geometry());
}

// Launch after launch the same geometry comes back and is saved unchanged, so the size never creeps.
TEST_F(MainWindowFrameTest, TheWindowsOwnGeometryIsRestoredAndSavedAsItIs) {
    const QRect saved(40, 30, 520, 430);
    defaults_.set(MainWindowFrame::defaultsKey, PlistValue(MainWindowFit::descriptor(saved, visibleArea())));
    showAndAdopt();
    QCoreApplication::processEvents();
    // The stored rectangle is the inner one, without the title bar. If the outer frame were stored
    // and then applied as the inner one, the window would grow by its title bar at each launch.
    EXPECT_EQ(window_.geometry(), saved);
    EXPECT_EQ(savedFrame(), saved);
}

TEST_F(MainWindowFrameTest, MovesAndResizesAreSavedAndRefitTheContent) {
    showAndAdopt();
    // move() places the outer corner and resize() sets the inner size, while the saved rectangle
    // is the inner geometry; hence the different getters below.
    window_.move(60, 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedFrame() == window_.geometry(); }));
    EXPECT_EQ(window_.frameGeometry().topLeft(), QPoint(60, 10));
    window_.resize(520, 450);
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedFrame() == window_.geometry(); }));
    EXPECT_EQ(window_.size(), QSize(520, 450));
    // Chrome is all the height the content slot doesn't get, title bar included.
    const int chrome = window_.frameGeometry().height() - window_.contentSlot()->height();
    EXPECT_EQ(fit_.minContentHeight(), MainWindowFit::minContentHeight(visibleArea().height(), chrome));
}

TEST_F(MainWindowFrameTest, FullScreenIsNeverSaved) {
    showAndAdopt();
    window_.move(70, 20);
    // This delivers the move, but its delayed save may still be pending when full screen begins.
    // What gets saved then must be this geometry, not the full screen one.
    QCoreApplication::processEvents();
    const QRect beforeFullScreen = window_.geometry();
    window_.showFullScreen();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window_.isFullScreen());
    // The frame before full screen is the one kept.
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedFrame() == beforeFullScreen; }));
    window_.showNormal();
    QCoreApplication::processEvents();
    const auto before = savedFrame();
    window_.showFullScreen();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window_.isFullScreen());
    EXPECT_EQ(savedFrame(), before);
}

TEST_F(MainWindowFrameTest, KeepingEndsWhenTheWindowClosesAndANewWindowIsKeptAfterIt) {
    showAndAdopt();
    MainWindow second;
    frame_.adopt(&second, second.contentSlot());  // a second window while one is kept: ignored
    second.show();
    // The windows go to different places, (5, 5) and (33, 44), so the stored frame shows which of
    // them is tracked.
    second.move(5, 5);
    QCoreApplication::processEvents();
    window_.move(33, 44);
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedFrame() == window_.geometry(); }));

    window_.close();
    EXPECT_FALSE(frame_.isTracking());
    // Closing ended the tracking without a turn of the event loop, so the same tracker can now
    // take the window it ignored before.
    frame_.adopt(&second, second.contentSlot());
    second.move(15, 25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedFrame() == second.geometry(); }));
}

// User defaults that count their writes.
class CountingDefaults final : public UserDefaults {
public:
    int writes = 0;

protected:
    std::optional<PlistValue> storedValue(std::string_view key) const override {
        const auto found = values_.find(std::string(key));
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }
    bool store(std::string_view key, std::optional<PlistValue> value) override {
        // Counts each call, even if the value equals the stored one, so that needless writes show
        // up too.
        ++writes;
        if (value) values_.insert_or_assign(std::string(key), std::move(*value));
        return true;
    }

private:
    std::map<std::string, PlistValue> values_;
};

TEST(MainWindowFrameSavingTest, FiftyMovesWriteTheFrameOnceTheyHaveSettledAndAtTheEnd) {
    CountingDefaults defaults;
    WindowFit fit;
    MainWindow window;
    window.setMinimumContentHeight(400);
    {
        // The inner scope ends the tracker while the defaults, the fit and the window still live,
        // so the test can read what was saved at the end.
        MainWindowFrame frame(defaults, fit);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        frame.adopt(&window, window.contentSlot());
        const int atStart = defaults.writes;
        for (int step = 0; step < 50; ++step) {
            window.move(10 + step, 20 + step);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return defaults.writes > atStart; }));
        // The fifty moves run from (10, 20) to (59, 69). More than one write is allowed, because
        // on a slow run the delay can expire between two moves.
        EXPECT_LE(defaults.writes - atStart, 3);
        EXPECT_EQ(MainWindowFit::frameFromDescriptor(*defaults.stringForKey(MainWindowFrame::defaultsKey)),
                  window.geometry());

        // Quitting right after a move still keeps it.
        window.move(100, 90);
        // This delivers the move but doesn't wait for the delay to pass, so the frame has to be
        // saved when the tracker is destroyed.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(MainWindowFit::frameFromDescriptor(*defaults.stringForKey(MainWindowFrame::defaultsKey)),
              window.geometry());
}

TEST_F(MainWindowFrameTest, AFrameSavedOffEveryScreenOpensOnScreen) {
    const QRect visible = visibleArea();
    defaults_.set(MainWindowFrame::defaultsKey,
                  PlistValue(MainWindowFit::descriptor(QRect(visible.right() + 4000, visible.y() + 50, 500, 420),
                                                       QRect())));
    showAndAdopt();
    QCoreApplication::processEvents();
    EXPECT_TRUE(visible.contains(window_.geometry())) << window_.geometry().x();
    EXPECT_EQ(window_.geometry().size(), QSize(500, 420));
}

TEST_F(MainWindowFrameTest, AFrameSavedPartlyOffOpensWhollyOnScreenAtItsOwnSize) {
    const QRect visible = visibleArea();
    // The first corner leaves 301 of the 500 columns on screen and the top 20 above it; the second
    // leaves 201 of the 420 rows. QRect::right() and bottom() name the last pixel inside, hence
    // the extra one.
    for (const QPoint corner : {QPoint(visible.right() - 300, visible.y() - 20), QPoint(visible.x() + 40, visible.bottom() - 200)}) {
        defaults_.set(MainWindowFrame::defaultsKey, PlistValue(MainWindowFit::descriptor(QRect(corner, QSize(500, 420)), QRect())));
        MainWindowFrame frame(defaults_, fit_);
        MainWindow window;
        window.setMinimumContentHeight(400);
        window.contentSlot()->setMinimumWidth(200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        frame.adopt(&window, window.contentSlot());
        QCoreApplication::processEvents();
        EXPECT_TRUE(visible.contains(window.frameGeometry())) << corner.x() << ',' << corner.y();
        EXPECT_EQ(window.geometry().size(), QSize(500, 420));
    }
}

TEST_F(MainWindowFrameTest, AFrameSavedFarOffOnALargerScreenOpensWhollyVisible) {
    const QRect visible = visibleArea();
    // Too far off and too large at once: moving alone would leave 560 by 300 pixels outside, and
    // cutting the size alone would leave the window out of sight.
    defaults_.set(MainWindowFrame::defaultsKey,
                  PlistValue(MainWindowFit::descriptor(
                      QRect(visible.right() + 1000, visible.bottom() + 600, visible.width() + 560, visible.height() + 300),
                      QRect())));
    showAndAdopt();
    QCoreApplication::processEvents();
    EXPECT_TRUE(visible.contains(window_.frameGeometry())) << window_.frameGeometry().x() << ' ' << window_.frameGeometry().width();
}

TEST(MainWindowFitTest, AFrameMostlyOffEveryAreaMovesIntoTheNearest) {
    const QRect left(0, 0, 1000, 800);
    const QRect right(1000, 0, 1600, 1000);
    using MainWindowFit::movedOntoNearestArea;
    EXPECT_EQ(movedOntoNearestArea(QRect(900, 100, 400, 300), {left, right}), std::nullopt);  // overlaps
    // The frame moves just until its right edge meets the area's, 2600 - 400 = 2200, and y stays
    // because it already fits.
    EXPECT_EQ(movedOntoNearestArea(QRect(4000, 100, 400, 300), {left, right}), QRect(2200, 100, 400, 300));
    EXPECT_EQ(movedOntoNearestArea(QRect(-900, -700, 400, 300), {left, right}), QRect(0, 0, 400, 300));
    // A quarter on the right area is too little; half is enough.
    EXPECT_EQ(movedOntoNearestArea(QRect(2500, 100, 400, 300), {left, right}), QRect(2200, 100, 400, 300));
    EXPECT_EQ(movedOntoNearestArea(QRect(2400, 100, 400, 300), {left, right}), std::nullopt);
    // Wider than the area's 1600, so it starts at the left edge and keeps its 2000: this function
    // moves and doesn't cut. y becomes 1000 - 300 = 700.
    EXPECT_EQ(movedOntoNearestArea(QRect(3000, 5000, 2000, 300), {left, right}), QRect(1000, 700, 2000, 300));
    EXPECT_EQ(movedOntoNearestArea(QRect(4000, 100, 400, 300), {}), std::nullopt);
}

}  // namespace
}  // namespace corvanta
