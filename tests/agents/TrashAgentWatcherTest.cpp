/*
 * Runs the Trash watcher on a temporary folder and counts its looks through the callback that
 * tells whether the application runs. Each step changes the folder, pumps the Qt event loop until
 * the count has risen, and then compares the bundles reported so far.
 */
#include "agents/sentinel/TrashAgentWatcher.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/TemporaryFolder.h"
#include "tests/agents/RunningProgram.h"

namespace corvanta {
namespace {

TEST(TrashAgentWatcherTest, ReportsNewBundlesAfterOneQuietLookAndHoldsThemBackWhileTheApplicationRuns) {
    int argc = 0;
    QCoreApplication application(argc, nullptr);
    TemporaryFolder trash;
    // This bundle is there before the watcher starts, so it belongs to the starting state and must
    // not turn up in any of the reports below.
    std::filesystem::create_directory(trash.path() + "/Old.app");
    bool applicationRuns = true;
    int looks = 0;
    std::vector<std::string> reported;
    TrashAgentWatcher watcher(
        FileURL::directory(trash.path()),
        [&] {
            ++looks;
            return applicationRuns;
        },
        [&](const FileURL& bundle) { reported.push_back(bundle.lastPathComponent()); },
        [](const std::string& line) { ADD_FAILURE() << line; });
    ASSERT_TRUE(watcher.start());
    // The count is the total since the start, not the looks since the last wait. Events are
    // processed on each try because the watcher needs a running event loop.
    const auto looked = [&](int count) {
        return eventually([&] {
            QCoreApplication::processEvents();
            return looks >= count;
        });
    };

    std::filesystem::create_directory(trash.path() + "/Example.app");
    ASSERT_TRUE(looked(1));
    EXPECT_TRUE(reported.empty());

    // A burst: three bundles, a plain file and a link named like bundles.
    applicationRuns = false;
    for (const char* name : {"A.app", "B.APP", "C.app"}) std::filesystem::create_directory(trash.path() + "/" + name);
    std::ofstream(trash.path() + "/notes.app") << "";
    std::filesystem::create_directory_symlink(trash.path() + "/A.app", trash.path() + "/Link.app");
    ASSERT_TRUE(looked(2));
    // Five entries were created in a row, yet they lead to a single look.
    EXPECT_EQ(looks, 2);
    // Bundles of one look may come in any order, so they are sorted first. Example.app, held back
    // by the look before, is now among them.
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<std::string>{"A.app", "B.APP", "C.app", "Example.app"}));

    // Gone and back: new again.
    std::filesystem::rename(trash.path() + "/C.app", trash.path() + "/../C.app.aside");
    // A look has to see the folder without C.app before it comes back. Otherwise the two renames
    // could cancel out and nothing would seem new.
    ASSERT_TRUE(looked(3));
    std::filesystem::rename(trash.path() + "/../C.app.aside", trash.path() + "/C.app");
    ASSERT_TRUE(looked(4));
    EXPECT_EQ(reported.back(), "C.app");
    EXPECT_EQ(reported.size(), 5u);
}

}  // namespace
}  // namespace corvanta
