/*
 * Checks a countdown of thirty seconds that ends in one exit call when no connection is open.
 * ManualQueue gives the tests a virtual clock: advanceTo() moves it to a second counted from the
 * start, and exits_ counts how often the exit callback ran.
 */
#include "helper/IdleExit.h"

#include <gtest/gtest.h>

#include "testing/ManualQueue.h"

namespace corvanta {
namespace {

class IdleExitTest : public ::testing::Test {
protected:
    void SetUp() override { idle_.start(); }

    // Moves the virtual clock to `seconds` after the start.
    void advanceTo(int seconds) {
        // The queue moves by a difference: going from 29 to 40 advances it by 11 seconds.
        queue_.advance(std::chrono::seconds(seconds) - now_);
        now_ = std::chrono::seconds(seconds);
    }

    ManualQueue queue_;
    int exits_ = 0;
    // Declared after queue_ and exits_, which it uses, because members are made in this order and
    // destroyed in reverse.
    IdleExit idle_{queue_, [this] { ++exits_; }};
    SerialQueue::Duration now_{};
};

TEST_F(IdleExitTest, ExitsThirtySecondsAfterAStartWithoutConnections) {
    advanceTo(29);
    EXPECT_EQ(exits_, 0);
    advanceTo(30);
    EXPECT_EQ(exits_, 1);
}

TEST_F(IdleExitTest, AConnectionCancelsThePendingExitUntilThirtySecondsAfterItClosed) {
    advanceTo(29);
    idle_.connectionOpened();
    advanceTo(40);
    EXPECT_EQ(exits_, 0) << "the start's timer must not fire while a connection is open";
    idle_.connectionClosed();
    advanceTo(69);
    EXPECT_EQ(exits_, 0);
    advanceTo(70);
    EXPECT_EQ(exits_, 1);
}

TEST_F(IdleExitTest, StaysWhileEitherOfTwoOverlappingConnectionsIsOpen) {
    advanceTo(5);
    idle_.connectionOpened();
    advanceTo(10);
    idle_.connectionOpened();
    advanceTo(20);
    idle_.connectionClosed();
    // A countdown begun by the first close would have ended at 20 + 30 = 50.
    advanceTo(55);
    EXPECT_EQ(exits_, 0);
    idle_.connectionClosed();
    advanceTo(84);
    EXPECT_EQ(exits_, 0);
    advanceTo(85);
    EXPECT_EQ(exits_, 1);
}

TEST_F(IdleExitTest, ANewerTimerDefeatsTheOlderOnes) {
    // A refused peer opens and closes at once; only the timer armed by its close may fire.
    advanceTo(10);
    idle_.connectionOpened();
    idle_.connectionClosed();
    advanceTo(20);
    idle_.connectionOpened();
    idle_.connectionClosed();
    // The first close would fire at 40, the second fires at 50.
    advanceTo(49);
    EXPECT_EQ(exits_, 0);
    advanceTo(50);
    EXPECT_EQ(exits_, 1);
    advanceTo(200);
    EXPECT_EQ(exits_, 1) << "exactly one exit";
}

TEST_F(IdleExitTest, MoreClosesThanOpensNeverDriveTheCountBelowZero) {
    idle_.connectionClosed();
    idle_.connectionClosed();
    advanceTo(5);
    idle_.connectionOpened();
    // Had the count gone to -2, this connection would leave it at -1 and look like none.
    advanceTo(100);
    EXPECT_EQ(exits_, 0) << "the one open connection still counts";
    idle_.connectionClosed();
    advanceTo(130);
    EXPECT_EQ(exits_, 1);
}

}  // namespace
}  // namespace corvanta
