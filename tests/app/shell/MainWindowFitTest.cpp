/*
 * Tests the geometry behind the main window's size and place on plain rectangles, with no window
 * or screen. The first tests work out the least content height and cut a frame to a visible area.
 * restoredFrame then has to put a saved frame where it can be seen and reached, and the last test
 * covers the text form in which a frame is stored.
 */
#include "app/shell/MainWindowFit.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvanta {
namespace {

TEST(MainWindowFitTest, RefitTable) {
    const struct {
        // The result is the visible height less the chrome, held between 400 and 640: 1000 - 80 =
        // 920 comes down to 640, while 700 - 90 = 610 stays. The last two rows land exactly on the
        // bounds.
        int visibleHeight;
        int chrome;
        int minContentHeight;
    } cases[] = {
        {1000, 80, 640},  // capped
        {430, 80, 400},   // raised to the floor
        {600, 0, 548},    // chrome not measured yet: 52 assumed
        {600, -5, 548},
        {700, 90, 610},
        {452, 52, 400},
        {692, 52, 640},
    };
    for (const auto& each : cases)
        EXPECT_EQ(MainWindowFit::minContentHeight(each.visibleHeight, each.chrome), each.minContentHeight)
            << each.visibleHeight << " with chrome " << each.chrome;
}

TEST(MainWindowFitTest, AFrameTallerThanTheVisibleAreaIsCutToIt) {
    const QRect visible(0, 25, 1440, 875);
    EXPECT_EQ(MainWindowFit::cutToVisibleArea(QRect(100, 40, 1200, 1300), visible), QRect(100, 25, 1200, 875));
    // Size alone decides: this frame would end at 915, below the area's end at 900, but its height
    // of 875 fits, so it is neither cut nor moved.
    EXPECT_EQ(MainWindowFit::cutToVisibleArea(QRect(100, 40, 1200, 875), visible), std::nullopt);
}

TEST(MainWindowFitTest, AFrameWiderOrTallerThanTheAreaIsCutInTheDirectionsAsked) {
    const QRect visible(0, 25, 1440, 875);
    const auto both = Qt::Horizontal | Qt::Vertical;
    // Without the third argument the width is left alone. With both directions, each is handled by
    // itself: the 2000 wide frame goes to x 0 and 1440 wide, while its y and height stay.
    EXPECT_EQ(MainWindowFit::cutToVisibleArea(QRect(300, 40, 2000, 700), visible), std::nullopt);
    EXPECT_EQ(MainWindowFit::cutToVisibleArea(QRect(300, 40, 2000, 700), visible, both), QRect(0, 40, 1440, 700));
    EXPECT_EQ(MainWindowFit::cutToVisibleArea(QRect(300, 40, 2000, 1200), visible, both), QRect(0, 25, 1440, 875));
    EXPECT_EQ(MainWindowFit::cutToVisibleArea(QRect(300, 40, 1440, 875), visible, both), std::nullopt);
}

TEST(MainWindowFitTest, ARestoredFrameFitsTheScreenItOpensOn) {
    const QRect laptop(0, 0, 1440, 900);
    const QRect large(1440, 0, 2560, 1440);
    const struct {
        const char* what;
        QRect saved;
        // A frame larger than the screen is cut to it; one that fits keeps its size and moves just
        // far enough. At x 1300 and 800 wide it would end at 2100, so x becomes 1440 - 800 = 640.
        // A title bar that spans two screens may stay, and with no screen the frame is returned as
        // saved.
        std::vector<QRect> areas;
        QRect restored;
    } cases[] = {
        {"saved on a larger screen, far corner", QRect(3000, 1800, 2000, 1200), {laptop}, QRect(0, 0, 1440, 900)},
        {"larger, a quarter on screen", QRect(560, 240, 2000, 1200), {laptop}, QRect(0, 0, 1440, 900)},
        {"larger, mostly on screen", QRect(-100, 0, 2000, 1000), {laptop}, QRect(0, 0, 1440, 900)},
        {"140 by 100 on screen", QRect(1300, 800, 800, 600), {laptop}, QRect(640, 300, 800, 600)},
        {"half on screen, title bar's right end off", QRect(1040, 100, 800, 600), {laptop}, QRect(640, 100, 800, 600)},
        {"title bar above the top", QRect(300, -30, 800, 600), {laptop}, QRect(300, 0, 800, 600)},
        {"title bar off the left", QRect(-200, 100, 800, 600), {laptop}, QRect(0, 100, 800, 600)},
        {"hanging below, moved up", QRect(300, 500, 800, 600), {laptop}, QRect(300, 300, 800, 600)},
        {"half on screen, the title bar low", QRect(300, 870, 800, 60), {laptop}, QRect(300, 840, 800, 60)},
        {"as wide as the screen, off its right and bottom", QRect(333, 111, 1440, 875), {laptop}, QRect(0, 25, 1440, 875)},
        {"off the right only, by one point", QRect(641, 100, 800, 600), {laptop}, QRect(640, 100, 800, 600)},
        {"title bar across two screens stays", QRect(1000, 100, 800, 600), {laptop, large}, QRect(1000, 100, 800, 600)},
        {"wholly on screen", QRect(100, 100, 800, 600), {laptop}, QRect(100, 100, 800, 600)},
        {"across two screens, below the smaller one: onto the one it lies most on", QRect(1000, 100, 2000, 1200),
         {laptop, large}, QRect(1440, 100, 2000, 1200)},
        {"off both screens", QRect(9000, 100, 3000, 1600), {laptop, large}, QRect(1440, 0, 2560, 1440)},
        {"no screen", QRect(9000, 100, 800, 600), {}, QRect(9000, 100, 800, 600)},
    };
    for (const auto& each : cases) EXPECT_EQ(MainWindowFit::restoredFrame(each.saved, each.areas), each.restored) << each.what;
}

TEST(MainWindowFitTest, SavedTextRoundTripsAndBadTextIsRefused) {
    const QRect frame(-20, 30, 1100, 700);
    EXPECT_EQ(MainWindowFit::frameFromDescriptor(MainWindowFit::descriptor(frame, QRect(0, 0, 1440, 900))), frame);
    EXPECT_EQ(MainWindowFit::frameFromDescriptor("10 20 300 400"), QRect(10, 20, 300, 400));
    // The reader is strict: four numbers alone will do, but three, seven or nine are refused, as
    // are a zero or negative size, a doubled or trailing space, and a number too large for an int.
    for (const char* text : {"", "10 20 300", "10 20 300 400 0 0 1440", "10 20 300 400 0 0 1440 900 7", "10 20 0 400",
                             "10 20 300 -1", "10  20 300 400", "a b c d", "10 20 300 400 ", "99999999999 0 10 10"})
        EXPECT_EQ(MainWindowFit::frameFromDescriptor(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace corvanta
