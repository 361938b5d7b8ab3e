#include "platform/foundation/ApplicationLocation.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(ApplicationLocationTest, BundleAroundTheExecutable) {
    EXPECT_EQ(ApplicationLocation::bundlePath("/Applications/Utilities/Corvanta.app/Contents/MacOS/Corvanta"),
              "/Applications/Utilities/Corvanta.app");
    // Outside a bundle, as in a build folder, the executable's own folder stands for it.
    EXPECT_EQ(ApplicationLocation::bundlePath("/work/build/app/Corvanta"), "/work/build/app");
    EXPECT_EQ(ApplicationLocation::bundlePath("/opt/Corvanta/Contents/MacOS/Corvanta"), "/opt/Corvanta/Contents/MacOS");
    EXPECT_EQ(ApplicationLocation::executablePath().front(), '/');
}

}  // namespace
}  // namespace corvanta
