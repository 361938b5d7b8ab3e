/*
 * Checks when the controller starts its updater and what a check leads to. One test records the
 * calls that reach an updater of its own; the other uses the package-managed updater and collects
 * what it tells the user.
 */
#include "app/shell/AppUpdaterController.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvanta {
namespace {

struct RecordingUpdater final : Updater {
    // A reference to the test's own list, because the controller takes over the updater and the
    // test keeps no pointer to ask it afterwards.
    std::vector<std::string>& calls;
    explicit RecordingUpdater(std::vector<std::string>& log) : calls(log) {}
    void startUpdater() override { calls.push_back("start"); }
    void checkForUpdates() override { calls.push_back("check"); }
};

TEST(AppUpdaterControllerTest, CreatedUnstartedAndStartedByTheFirstCheckOnly) {
    std::vector<std::string> calls;
    AppUpdaterController controller(std::make_unique<RecordingUpdater>(calls));
    EXPECT_TRUE(controller.isUpdaterAvailable());
    EXPECT_FALSE(controller.didStartUpdater());
    EXPECT_TRUE(calls.empty());

    controller.checkForUpdates();
    controller.checkForUpdates();
    EXPECT_TRUE(controller.didStartUpdater());
    // The start comes before the first check and is not repeated for the second.
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "check", "check"}));
}

TEST(AppUpdaterControllerTest, OnLinuxACheckOnlyTellsTheUserThatThePackageBringsUpdates) {
    std::vector<std::string> told;
    AppUpdaterController controller(
        std::make_unique<PackageManagedUpdater>([&](const std::string& text) { told.push_back(text); }));
    controller.checkForUpdates();
    EXPECT_EQ(told, std::vector<std::string>{PackageManagedUpdater::message});
}

}  // namespace
}  // namespace corvanta
