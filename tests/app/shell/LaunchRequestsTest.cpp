/*
 * Covers the way from a command line, a list of opened files or a notification click to something
 * the application can act on. Launch arguments become a list of requests, which is then split into
 * the program's own URLs and plain paths. From such paths one is picked, and a notification's
 * route travels either as user info or as a URL.
 */
#include "app/shell/LaunchRequests.h"

#include <gtest/gtest.h>

#include "app/model/workers/LeftoverCheckRunner.h"
#include "app/shell/AppDelegate.h"

namespace corvanta {
namespace {

TEST(LaunchRequestsTest, ArgumentsBecomeRequestsTheRunningInstanceCanRead) {
    // The program name, the option and the empty argument drop out; the other four keep their
    // order. Bar.app is relative, so it is joined to the given folder, and in the file URL %20
    // becomes a space.
    const auto requests = launchRequests({"Corvanta", "--verbose", "corvanta://uninstall?path=/A/Foo.app", "Bar.app",
                                          "/Applications/Baz.app", "file:///home/me/My%20Tool.app", ""},
                                         "/home/me/Downloads");
    EXPECT_EQ(requests, (std::vector<std::string>{"corvanta://uninstall?path=/A/Foo.app", "/home/me/Downloads/Bar.app",
                                                  "/Applications/Baz.app", "/home/me/My Tool.app"}));
    EXPECT_EQ(handoffURLs(requests), std::vector<std::string>{"corvanta://uninstall?path=/A/Foo.app"});
    EXPECT_EQ(openedPaths(requests).size(), 3u);
}

TEST(LaunchRequestsTest, TheFirstOpenedApplicationIsHandedOver) {
    // The extension is matched without regard to case, and the first match wins over the later
    // Other.app.
    EXPECT_EQ(AppDelegate::firstApplication({"/docs/readme.txt", "/A/Tool.APP", "/A/Other.app"})->path, "/A/Tool.APP");
    EXPECT_EQ(AppDelegate::firstApplication({"/docs/readme.txt"}), std::nullopt);
    EXPECT_EQ(AppDelegate::firstApplication({"/A/Tool.apps", "/A/Tool.app.zip"}), std::nullopt);
}

}  // namespace
}  // namespace corvanta

namespace corvanta {
namespace {

TEST(FileManagerActionTest, PrefersAnApplicationElseTheFirstPath) {
    EXPECT_EQ(AppDelegate::serviceChoice({"/docs/a.txt", "/A/Tool.app"})->path, "/A/Tool.app");
    // Unlike firstApplication, a list without an application still yields its first path.
    EXPECT_EQ(AppDelegate::serviceChoice({"/docs/a.txt", "/docs/b.txt"})->path, "/docs/a.txt");
    EXPECT_EQ(AppDelegate::serviceChoice({}), std::nullopt);
}

TEST(NotificationRouteTest, OnlyThePossibleOrphansRouteOpensThem) {
    EXPECT_TRUE(LeftoverCheckRunner::isPossibleOrphansRoute({{"cvRoute", "possibleOrphans"}}));
    EXPECT_FALSE(LeftoverCheckRunner::isPossibleOrphansRoute({}));
    EXPECT_FALSE(LeftoverCheckRunner::isPossibleOrphansRoute({{"cvRoute", "history"}}));
    EXPECT_FALSE(LeftoverCheckRunner::isPossibleOrphansRoute({{"cvRoute", 1}}));
    EXPECT_FALSE(LeftoverCheckRunner::isPossibleOrphansRoute({{"route", "possibleOrphans"}}));
    EXPECT_FALSE(LeftoverCheckRunner::isPossibleOrphansRoute({{"cvRoute", "PossibleOrphans"}}));
}

TEST(NotificationRouteTest, TheHeadlessCheckHandsItsClickOverAsAURL) {
    const auto handedOver = AppDelegate::notificationUserInfo(AppDelegate::possibleOrphansURL);
    ASSERT_TRUE(handedOver);
    EXPECT_TRUE(LeftoverCheckRunner::isPossibleOrphansRoute(*handedOver));
    // The two readers must not claim each other's URLs, or a click on a notification would be
    // taken for a request to open an application. A foreign scheme is refused even with the right
    // query.
    EXPECT_EQ(AppDelegate::applicationURL(AppDelegate::possibleOrphansURL), std::nullopt);
    EXPECT_EQ(AppDelegate::notificationUserInfo("corvanta://uninstall?path=/A/Foo.app"), std::nullopt);
    EXPECT_EQ(AppDelegate::notificationUserInfo("other://x?cvRoute=possibleOrphans"), std::nullopt);
}

}  // namespace
}  // namespace corvanta
