/*
 * Builds links with HandoffLink and reads them back through AppDelegate, so that the writing and
 * the reading side keep to the same escaping.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/AppDelegate.h"
#include "shared/HandoffLink.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// What the agents write is what the application reads, whatever the bundle is called.
TEST(HandoffLinkRoundTripTest, TheApplicationReadsBackThePathTheAgentsWrite) {
    for (const std::string path : {"/Applications/Example.app", "/Users/ada/R&D #1 100%\nTool.app",
                                   "/Volumes/Disk/a=b?c+d.APP", "/Users/ada/Ünïcode Tool.app"}) {
        const auto url = AppDelegate::applicationURL(HandoffLink::uninstallURL(path));
        ASSERT_TRUE(url) << path;
        EXPECT_EQ(url->path, path);
    }

    TemporaryFolder home;
    const std::string trash = home.path() + "/.Trash";
    // The name itself contains "&source=", so an unescaped path would end early and its remainder
    // would be read as the source item.
    std::filesystem::create_directories(trash + "/Tool&source=x.app");
    const std::string fromAgent = HandoffLink::uninstallURL(trash + "/Tool&source=x.app", HandoffLink::sentinelSource);
    EXPECT_TRUE(AppDelegate::isSentinelSource(fromAgent, trash));
    // The same bundle without the source argument must not count.
    EXPECT_FALSE(AppDelegate::isSentinelSource(HandoffLink::uninstallURL(trash + "/Tool&source=x.app"), trash));
}

}  // namespace
}  // namespace corvanta
