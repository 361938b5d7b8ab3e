#include "app/shell/LaunchRequests.h"

#include <gtest/gtest.h>

#include "app/shell/AppDelegate.h"

namespace corvanta {
namespace {

TEST(LaunchRequestsTest, ArgumentsBecomeRequestsTheRunningInstanceCanRead) {
    const auto requests = launchRequests({"Corvanta", "--verbose", "corvanta://uninstall?path=/A/Foo.app", "Bar.app",
                                          "/Applications/Baz.app", "file:///home/me/My%20Tool.app", ""},
                                         "/home/me/Downloads");
    EXPECT_EQ(requests, (std::vector<std::string>{"corvanta://uninstall?path=/A/Foo.app", "/home/me/Downloads/Bar.app",
                                                  "/Applications/Baz.app", "/home/me/My Tool.app"}));
    EXPECT_EQ(handoffURLs(requests), std::vector<std::string>{"corvanta://uninstall?path=/A/Foo.app"});
    EXPECT_EQ(openedPaths(requests).size(), 3u);
}

TEST(LaunchRequestsTest, TheFirstOpenedApplicationIsHandedOver) {
    EXPECT_EQ(AppDelegate::firstApplication({"/docs/readme.txt", "/A/Tool.APP", "/A/Other.app"})->path, "/A/Tool.APP");
    EXPECT_EQ(AppDelegate::firstApplication({"/docs/readme.txt"}), std::nullopt);
    EXPECT_EQ(AppDelegate::firstApplication({"/A/Tool.apps", "/A/Tool.app.zip"}), std::nullopt);
}

}  // namespace
}  // namespace corvanta
