/*
 * Checks when the repair treats a window as lost and how it brings one back. The windows, window
 * server and clock are fakes, and advance() runs the delayed work. A window is checked 150 ms
 * after an event and, if lost, its behavior is widened to all Spaces for a hold of 300 ms, then
 * restored and logged. Repairs are counted by window number, and being seen on screen clears the
 * count.
 */
#include "app/shell/WindowSpaceRepair.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "testing/CapturingLogger.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

struct FakeWindow final : SpaceWindow {
    long number_ = 0;
    bool titled = true;
    bool visible = true;
    bool miniaturized = false;
    // The extra bit lets the tests see that a repair changes only the Space bits it means to and
    // keeps the others.
    unsigned behavior = moveToActiveSpace | 0x80;
    std::vector<unsigned> behaviorsSet;
    int frontings = 0;

    long number() const override { return number_; }
    bool hasTitleBar() const override { return titled; }
    bool isVisible() const override { return visible; }
    bool isMiniaturized() const override { return miniaturized; }
    unsigned collectionBehavior() const override { return behavior; }
    void setCollectionBehavior(unsigned value) override {
        behavior = value;
        behaviorsSet.push_back(value);
    }
    void makeKeyAndOrderFront() override { ++frontings; }
};

// Both collections start empty, so a new window counts as lost until a test puts its number in
// one.
struct FakeWindowServer final : WindowServer {
    std::set<long> onScreen;
    std::vector<long> onAllSpaces;
    bool isOnScreen(long number) const override { return onScreen.count(number) != 0; }
    std::vector<long> windowNumbersOnAllSpaces() const override { return onAllSpaces; }
};

// Windows, a virtual clock and the repair over them.
class WindowSpaceRepairTest : public ::testing::Test {
protected:
    WindowSpaceRepairTest()
        : repair_({server_, [this](long number) { return windowNumbered(number); },
                   [this] {
                       std::vector<std::shared_ptr<SpaceWindow>> all;
                       for (auto& [number, window] : windows_) all.push_back(window);
                       return all;
                   },
                   [this](std::chrono::milliseconds delay, std::function<void()> work) {
                       // Keyed by due time; entries with equal times keep the order they were
                       // added in.
                       pending_.emplace(now_ + delay, std::move(work));
                   },
                   logger_}) {}

    std::shared_ptr<FakeWindow> addWindow(long number) {
        auto window = std::make_shared<FakeWindow>();
        window->number_ = number;
        windows_[number] = window;
        return window;
    }
    std::shared_ptr<SpaceWindow> windowNumbered(long number) {
        const auto found = windows_.find(number);
        return found == windows_.end() ? nullptr : found->second;
    }
    // Sets now_ to each entry's due time before running it, so work queued from there counts its
    // delay from that moment and still runs in this call if due. advance(1s) thus covers the check
    // at 150 ms and the restore at 450 ms. The entry is erased first because the work may add to
    // pending_.
    void advance(std::chrono::milliseconds by) {
        const auto until = now_ + by;
        while (!pending_.empty() && pending_.begin()->first <= until) {
            now_ = pending_.begin()->first;
            auto work = std::move(pending_.begin()->second);
            pending_.erase(pending_.begin());
            work();
        }
        now_ = until;
    }

    FakeWindowServer server_;
    CapturingLogger logger_;
    std::map<long, std::shared_ptr<FakeWindow>> windows_;
    std::chrono::milliseconds now_{0};
    std::multimap<std::chrono::milliseconds, std::function<void()>> pending_;
    // Declared last because its callbacks reach into the members above, which are then built
    // before it and destroyed after it.
    WindowSpaceRepair repair_;
};

TEST_F(WindowSpaceRepairTest, WindowsOnScreenOrOnAnotherSpaceAreLeftAlone) {
    auto shown = addWindow(7);
    server_.onScreen.insert(7);
    auto elsewhere = addWindow(8);
    server_.onAllSpaces = {8};
    repair_.applicationBecameActive();
    advance(1s);
    EXPECT_TRUE(shown->behaviorsSet.empty());
    EXPECT_TRUE(elsewhere->behaviorsSet.empty());
    EXPECT_TRUE(logger_.lines().empty());
}

TEST_F(WindowSpaceRepairTest, HiddenMiniaturisedAndUntitledWindowsAreNeverRepaired) {
    addWindow(1)->visible = false;
    addWindow(2)->miniaturized = true;
    auto panel = addWindow(3);
    panel->titled = false;
    repair_.applicationBecameActive();
    // Sends the other trigger as well, so both ways into the check are covered.
    for (long number : {1, 2, 3}) repair_.windowBecameKeyOrMain(*windows_[number]);
    advance(1s);
    for (long number : {1, 2, 3}) EXPECT_EQ(windows_[number]->frontings, 0) << number;
    EXPECT_TRUE(logger_.lines().empty());
}

TEST_F(WindowSpaceRepairTest, ALostWindowIsRepairedOnceUntilSeenOnScreen) {
    auto window = addWindow(42);
    const unsigned before = window->behavior;
    repair_.windowBecameKeyOrMain(*window);
    advance(149ms);
    EXPECT_TRUE(window->behaviorsSet.empty());
    advance(1ms);
    ASSERT_EQ(window->behaviorsSet.size(), 1u);
    EXPECT_EQ(window->behaviorsSet[0], (before & ~SpaceWindow::moveToActiveSpace) | SpaceWindow::canJoinAllSpaces);
    EXPECT_EQ(window->frontings, 1);

    advance(300ms);
    EXPECT_EQ(window->behavior, before);
    // Each repair fronts the window twice, once when widened and once after the restore, so two
    // repairs give the 4 expected below.
    EXPECT_EQ(window->frontings, 2);
    EXPECT_EQ(logger_.lines(),
              std::vector<std::string>{"windows: window 42 was on no Space - put back, on screen now: false"});

    // Still not seen on screen: lost again, left alone.
    repair_.windowBecameKeyOrMain(*window);
    advance(1s);
    EXPECT_EQ(window->frontings, 2);

    // Seen on screen once, then lost again: repaired again.
    server_.onScreen.insert(42);
    repair_.windowBecameKeyOrMain(*window);
    advance(1s);
    EXPECT_EQ(repair_.repairCount(42), 0);
    server_.onScreen.clear();
    repair_.windowBecameKeyOrMain(*window);
    advance(1s);
    EXPECT_EQ(window->frontings, 4);
    EXPECT_EQ(logger_.lines().size(), 2u);
}

TEST_F(WindowSpaceRepairTest, ARepairThatBringsTheWindowBackForgetsIt) {
    auto window = addWindow(5);
    repair_.windowBecameKeyOrMain(*window);
    advance(150ms);
    // Put on screen during the hold, so the look at its end finds the window and clears the count.
    server_.onScreen.insert(5);
    advance(300ms);
    EXPECT_EQ(repair_.repairCount(5), 0);
    EXPECT_EQ(logger_.lines(),
              std::vector<std::string>{"windows: window 5 was on no Space - put back, on screen now: true"});
}

TEST_F(WindowSpaceRepairTest, AWindowClosedDuringTheHoldIsNotRestoredOrLogged) {
    auto window = addWindow(9);
    repair_.windowBecameKeyOrMain(*window);
    advance(150ms);
    // The repair looks the window up again by number and now gets null. The local pointer keeps
    // the object alive, so the single widening can still be counted.
    windows_.erase(9);
    advance(300ms);
    EXPECT_EQ(window->behaviorsSet.size(), 1u);
    EXPECT_TRUE(logger_.lines().empty());
}

}  // namespace
}  // namespace corvanta
