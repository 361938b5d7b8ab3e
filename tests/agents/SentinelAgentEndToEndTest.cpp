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

// The agent in a temporary home, with an xdg-open first on PATH that records what it is asked to
// open and on which display, and a systemctl whose user manager knows the display. It looks for a
// running Corvanta among the processes of a folder this test fills.
class SentinelAgentEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(trash());
        std::filesystem::create_directories(root.path() + "/bin");
        std::filesystem::create_directories(staging());
        std::filesystem::create_directories(processes());
        buildApplication();
        // The display first: once the test sees a URL, the display it was opened on is there too.
        writeExecutable(root.path() + "/bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$DISPLAY\" >> '" + displays() +
                                                           "'\nprintf '%s\\n' \"$1\" >> '" + opened() + "'\n");
        writeExecutable(root.path() + "/bin/systemctl",
                        "#!/bin/sh\n[ \"$*\" = '--user show-environment' ] && printf 'HOME=/x\\nDISPLAY=:7\\n'\n");
    }

    std::string home() const { return root.path() + "/home"; }
    std::string trash() const { return home() + "/.Trash"; }
    std::string staging() const { return root.path() + "/staging"; }
    std::string processes() const { return root.path() + "/processes"; }
    std::string opened() const { return root.path() + "/opened"; }
    std::string displays() const { return root.path() + "/displays"; }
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
    // long-running program.
    void buildApplication() {
        BundleBuilder(application()).identifier("com.dwo.corvanta").executable("Corvanta").build();
        std::filesystem::copy_file("/bin/sleep", application() + "/Contents/MacOS/Corvanta",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(CORVANTA_SENTINEL_EXECUTABLE, agentPath());
    }
    std::string application() const { return root.path() + "/Applications/Corvanta.app"; }
    std::string agentPath() const { return application() + "/Contents/MacOS/com.dwo.corvanta.sentinel"; }

    // Lists Corvanta's main executable as a running process of this user, as /proc would.
    void listApplicationRunning(const std::vector<std::string>& arguments = {}) {
        const std::string process = processes() + "/4242";
        std::filesystem::create_directories(process);
        std::filesystem::create_symlink(application() + "/Contents/MacOS/Corvanta", process + "/exe");
        std::string commandLine = application() + "/Contents/MacOS/Corvanta";
        for (const std::string& argument : arguments) commandLine += '\0' + argument;
        std::ofstream(process + "/cmdline", std::ios::binary) << commandLine << '\0';
    }
    void listApplicationQuit() { std::filesystem::remove_all(processes() + "/4242"); }

    std::unique_ptr<RunningProgram> startAgent() {
        auto agent = std::make_unique<RunningProgram>(
            std::vector<std::string>{agentPath()},
            std::map<std::string, std::string>{{"HOME", home()},
                                               {"PATH", root.path() + "/bin:/usr/bin:/bin"},
                                               {"CORVANTA_TEST_PROCESS_ROOT", processes()},
                                               {"DISPLAY", ""},
                                               {"WAYLAND_DISPLAY", ""}});
        EXPECT_TRUE(agent->started());
        EXPECT_TRUE(eventually([&] { return watchesWithInotify(agent->pid()); }));
        return agent;
    }

    bool openedCount(std::size_t count) const { return linesOf(opened()).size() >= count; }

    TemporaryFolder root;
};

TEST_F(SentinelAgentEndToEndTest, OffersEachNewlyTrashedApplicationOnceButNothingThatWasThereAtStart) {
    // A real Corvanta of the same user runs beside the test; the agent itself runs from Corvanta's
    // bundle. Neither is the application running for the agent here.
    const std::string elsewhere = root.path() + "/Elsewhere/Corvanta.app";
    BundleBuilder(elsewhere).identifier("com.dwo.corvanta").executable("Corvanta").build();
    std::filesystem::copy_file("/bin/sleep", elsewhere + "/Contents/MacOS/Corvanta",
                               std::filesystem::copy_options::overwrite_existing);
    RunningProgram realCorvanta({elsewhere + "/Contents/MacOS/Corvanta", "600"});
    ASSERT_TRUE(realCorvanta.started());
    BundleBuilder(trash() + "/Old.app").identifier("com.example.Old").build();
    auto agent = startAgent();

    stagedApp("Example Tool.app", "com.example.Tool");
    trashStaged("Example Tool.app");
    std::ofstream(trash() + "/notes.app") << "a plain file named like a bundle";
    ASSERT_TRUE(eventually([&] { return openedCount(1); }));

    EXPECT_EQ(linesOf(opened()), std::vector<std::string>{expectedURL("Example Tool.app")});
    EXPECT_EQ(linesOf(opened()).front(),
              "corvanta://uninstall?path=" + trash() + "/Example%20Tool.app&source=sentinel");
    // Its own environment has no display: the user manager's is used.
    EXPECT_EQ(linesOf(displays()), std::vector<std::string>{":7"});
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
    listApplicationRunning();
    auto agent = startAgent();

    stagedApp("Example.app", "com.example.Example");
    trashStaged("Example.app");
    // The agent's look finds the application running; then it quits and another bundle arrives.
    ASSERT_TRUE(eventually([&] {
        struct stat status {};
        return ::stat(info.c_str(), &status) == 0 && status.st_atim.tv_sec > past[0].tv_sec;
    }));
    EXPECT_FALSE(openedCount(1));
    listApplicationQuit();
    stagedApp("Later.app", "com.example.Later");
    trashStaged("Later.app");

    ASSERT_TRUE(eventually([&] { return openedCount(2); }));
    auto lines = linesOf(opened());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{expectedURL("Example.app"), expectedURL("Later.app")}));
}

TEST_F(SentinelAgentEndToEndTest, AHeadlessWeeklyCheckIsNotTheApplicationRunning) {
    listApplicationRunning({"--scheduled-leftover-check"});
    auto agent = startAgent();
    stagedApp("Example.app", "com.example.Example");
    trashStaged("Example.app");
    ASSERT_TRUE(eventually([&] { return openedCount(1); }));
    EXPECT_EQ(linesOf(opened()), std::vector<std::string>{expectedURL("Example.app")});
}

TEST_F(SentinelAgentEndToEndTest, WatchesAHomeWithoutATrashAndATrashDeletedAndMadeAgain) {
    std::filesystem::remove_all(trash());
    auto agent = startAgent();

    // The first move makes the folder.
    std::filesystem::create_directory(trash());
    stagedApp("First.app", "com.example.First");
    trashStaged("First.app");
    ASSERT_TRUE(eventually([&] { return openedCount(1); }));

    // Emptied by deleting the folder itself, then made again.
    std::filesystem::remove_all(trash());
    std::filesystem::create_directory(trash());
    stagedApp("Second.app", "com.example.Second");
    trashStaged("Second.app");
    ASSERT_TRUE(eventually([&] { return openedCount(2); }));
    EXPECT_EQ(linesOf(opened()), (std::vector<std::string>{expectedURL("First.app"), expectedURL("Second.app")}));
}

}  // namespace
}  // namespace corvanta
