#include "app/shell/MainWindowFit.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(MainWindowFitTest, RefitTable) {
    const struct {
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
    EXPECT_EQ(MainWindowFit::cutToVisibleArea(QRect(100, 40, 1200, 875), visible), std::nullopt);
}

TEST(MainWindowFitTest, SavedTextRoundTripsAndBadTextIsRefused) {
    const QRect frame(-20, 30, 1100, 700);
    EXPECT_EQ(MainWindowFit::frameFromDescriptor(MainWindowFit::descriptor(frame, QRect(0, 0, 1440, 900))), frame);
    EXPECT_EQ(MainWindowFit::frameFromDescriptor("10 20 300 400"), QRect(10, 20, 300, 400));
    for (const char* text : {"", "10 20 300", "10 20 300 400 0 0 1440", "10 20 300 400 0 0 1440 900 7", "10 20 0 400",
                             "10 20 300 -1", "10  20 300 400", "a b c d", "10 20 300 400 ", "99999999999 0 10 10"})
        EXPECT_EQ(MainWindowFit::frameFromDescriptor(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace corvanta
