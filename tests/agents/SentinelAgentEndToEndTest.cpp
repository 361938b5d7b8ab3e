#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/FileIO.h"
#include "shared/HandoffLink.h"
#include "shared/SentinelSharedStore.h"
#include "testing/BundleBuilder.h"
#include "testing/TemporaryFolder.h"
#include "tests/agents/RunningProgram.h"

namespace corvanta {
namespace {

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The agent in a temporary home, with an xdg-open first on PATH that records what it is asked to open.
class SentinelAgentEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(trash());
        std::filesystem::create_directories(root.path() + "/bin");
        std::filesystem::create_directories(staging());
        buildApplication();
        writeExecutable(root.path() + "/bin/xdg-open",
                        "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened() + "'\n");
    }

    std::string home() const { return root.path() + "/home"; }
    std::string trash() const { return home() + "/.Trash"; }
    std::string staging() const { return root.path() + "/staging"; }
    std::string opened() const { return root.path() + "/opened"; }
    std::string statePath() const { return home() + "/Library/Application Support/Corvanta/sentinel-shared.json"; }

    std::string stagedApp(const std::string& name, const std::string& identifier) {
        return BundleBuilder(staging() + "/" + name).identifier(identifier).build();
    }
    void trashStaged(const std::string& name) {
        std::filesystem::rename(staging() + "/" + name, trash() + "/" + name);
    }
    std::string expectedURL(const std::string& name) const {
        return HandoffLink::uninstallURL(trash() + "/" + name, HandoffLink::sentinelSource);
    }

    // Corvanta's bundle, carrying the agent as it is installed; its main executable is any
    // long-running program, started only where a test wants the application running.
    void buildApplication() {
        BundleBuilder(application()).identifier("com.dwo.corvanta").executable("Corvanta").build();
        std::filesystem::copy_file("/bin/sleep", application() + "/Contents/MacOS/Corvanta",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(CORVANTA_SENTINEL_EXECUTABLE, agentPath());
    }
    std::string application() const { return root.path() + "/Applications/Corvanta.app"; }
    std::string agentPath() const { return application() + "/Contents/MacOS/com.dwo.corvanta.sentinel"; }

    std::unique_ptr<RunningProgram> startAgent() {
        auto agent = std::make_unique<RunningProgram>(
            std::vector<std::string>{agentPath()},
            std::map<std::string, std::string>{{"HOME", home()}, {"PATH", root.path() + "/bin:/usr/bin:/bin"}});
        EXPECT_TRUE(agent->started());
        EXPECT_TRUE(eventually([&] { return watchesWithInotify(agent->pid()); }));
        return agent;
    }

    bool openedCount(std::size_t count) const { return linesOf(opened()).size() >= count; }

    TemporaryFolder root;
};

TEST_F(SentinelAgentEndToEndTest, OffersEachNewlyTrashedApplicationOnceButNothingThatWasThereAtStart) {
    // The agent itself runs from Corvanta's bundle: that is not the application running.
    BundleBuilder(trash() + "/Old.app").identifier("com.example.Old").build();
    auto agent = startAgent();

    stagedApp("Example Tool.app", "com.example.Tool");
    trashStaged("Example Tool.app");
    std::ofstream(trash() + "/notes.app") << "a plain file named like a bundle";
    ASSERT_TRUE(eventually([&] { return openedCount(1); }));

    EXPECT_EQ(linesOf(opened()), std::vector<std::string>{expectedURL("Example Tool.app")});
    EXPECT_EQ(linesOf(opened()).front(),
              "corvanta://uninstall?path=" + trash() + "/Example%20Tool.app&source=sentinel");
    EXPECT_EQ(SentinelSharedStore(FileURL::file(statePath())).load().recentlyOfferedBundleIDs,
              std::vector<std::string>{"com.example.Tool"});

    // Another event: the old bundle, the plain file and the offered one stay quiet.
    stagedApp("Second.APP", "com.example.Second");
    trashStaged("Second.APP");
    ASSERT_TRUE(eventually([&] { return openedCount(2); }));
    EXPECT_EQ(linesOf(opened()), (std::vector<std::string>{expectedURL("Example Tool.app"), expectedURL("Second.APP")}));
}

TEST_F(SentinelAgentEndToEndTest, OffersWhatArrivedWhileTheApplicationRanOnceItHasQuit) {
    // The agent reads this Info.plist when it looks for the running application; dated in the
    // past, its access time tells when that happened.
    const std::string info = application() + "/Contents/Info.plist";
    const struct timespec past[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, info.c_str(), past, 0), 0);
    RunningProgram running({application() + "/Contents/MacOS/Corvanta", "60"});
    ASSERT_TRUE(running.started());
    auto agent = startAgent();

    stagedApp("Example.app", "com.example.Example");
    trashStaged("Example.app");
    // The agent's look finds the application running; then it quits and another bundle arrives.
    ASSERT_TRUE(eventually([&] {
        struct stat status {};
        return ::stat(info.c_str(), &status) == 0 && status.st_atim.tv_sec > past[0].tv_sec;
    }));
    running.stop();
    stagedApp("Later.app", "com.example.Later");
    trashStaged("Later.app");

    ASSERT_TRUE(eventually([&] { return openedCount(2); }));
    auto lines = linesOf(opened());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{expectedURL("Example.app"), expectedURL("Later.app")}));
}

}  // namespace
}  // namespace corvanta
