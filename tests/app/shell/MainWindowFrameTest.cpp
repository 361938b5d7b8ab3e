#include "app/shell/MainWindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowFit.h"

namespace corvanta {
namespace {

// The offscreen platform has one screen; its visible area is the whole screen.
class MainWindowFrameTest : public ::testing::Test {
protected:
    MainWindowFrameTest() : frame_(defaults_, fit_) {
        window_.setMinimumContentHeight(400);
        window_.contentSlot()->setMinimumWidth(200);
    }
    QRect visibleArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    std::optional<QRect> savedFrame() const {
        const auto text = defaults_.stringForKey(MainWindowFrame::defaultsKey);
        return text ? MainWindowFit::frameFromDescriptor(*text) : std::nullopt;
    }
    void showAndAdopt() {
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        frame_.adopt(&window_, window_.contentSlot());
    }

    InMemoryUserDefaults defaults_;
    WindowFit fit_;
    MainWindowFrame frame_;
    MainWindow window_;
};

TEST_F(MainWindowFrameTest, ASavedFrameTallerThanTheScreenIsCutToTheVisibleArea) {
    const QRect visible = visibleArea();
    defaults_.set(MainWindowFrame::defaultsKey, PlistValue(MainWindowFit::descriptor(
                                                    QRect(30, 40, 500, visible.height() + 300), QRect())));
    showAndAdopt();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.frameGeometry(), QRect(30, visible.y(), 500, visible.height()));
    EXPECT_EQ(savedFrame(), window_.frameGeometry());
}

TEST_F(MainWindowFrameTest, MovesAndResizesAreSavedAndRefitTheContent) {
    showAndAdopt();
    window_.move(60, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(savedFrame()->topLeft(), QPoint(60, 10));
    window_.resize(520, 450);
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.size(), QSize(520, 450));
    EXPECT_EQ(savedFrame(), window_.frameGeometry());
    const int chrome = window_.frameGeometry().height() - window_.contentSlot()->height();
    EXPECT_EQ(fit_.minContentHeight(), MainWindowFit::minContentHeight(visibleArea().height(), chrome));
}

TEST_F(MainWindowFrameTest, FullScreenIsNeverSaved) {
    showAndAdopt();
    window_.move(70, 20);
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
    second.move(5, 5);
    QCoreApplication::processEvents();
    EXPECT_NE(savedFrame()->topLeft(), QPoint(5, 5));

    window_.close();
    EXPECT_FALSE(frame_.isTracking());
    frame_.adopt(&second, second.contentSlot());
    second.move(15, 25);
    QCoreApplication::processEvents();
    EXPECT_EQ(savedFrame()->topLeft(), QPoint(15, 25));
}

}  // namespace
}  // namespace corvanta
