#include "tools/demo-home/DemoHome.h"

#include <gtest/gtest.h>

#include "kit/analysis/AppDiscoveryService.h"
#include "kit/removal/HistoryStore.h"
#include "platform/foundation/BundleReader.h"
#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(DemoHomeTest, ADozenSignedApplicationsAndAHistoryThatCanBePutBack) {
    TemporaryFolder folder;
    const auto demo = generateDemoHome(folder.path());

    const auto discovered = AppDiscoveryService({FileURL::directory(folder.path() + "/Applications")}).discover();
    ASSERT_EQ(discovered.size(), 12u);
    for (const auto& application : discovered) {
        EXPECT_TRUE(application.bundleIdentifier.has_value()) << application.name;
        // Each carries an icon of its own, named as the bundle's Info.plist names it.
        const auto info = BundleReader::read(application.url.path);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->string("CFBundleIconFile"), "AppIcon");
        const auto icon = readFile(application.url.path + "/Contents/Resources/AppIcon.icns", 1 << 20);
        ASSERT_TRUE(icon.ok()) << application.name;
        EXPECT_EQ(icon.value().substr(0, 4), "icns");
    }

    HistoryStore history(FileURL::file(folder.path() + "/Library/Application Support/Corvanta/history.json"));
    ASSERT_EQ(history.records().size(), 1u);
    const auto& record = history.records().front();
    EXPECT_EQ(record.identity.bundleIdentifier, "com.pixelarcade.games");
    EXPECT_GT(record.succeededCount(), 1);
    for (const auto& operation : record.operations) {
        ASSERT_TRUE(operation.succeeded) << operation.originalURL.path;
        EXPECT_TRUE(pathExists(operation.trashedURL->path)) << operation.trashedURL->path;
        EXPECT_FALSE(pathExists(operation.originalURL.path)) << operation.originalURL.path;
    }
    EXPECT_TRUE(pathExists(folder.path() + "/.Trash/.DS_Store"));
    EXPECT_FALSE(pathExists(demo.removedApplication));
}

}  // namespace
}  // namespace corvanta
