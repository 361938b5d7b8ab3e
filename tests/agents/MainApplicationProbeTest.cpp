/*
 * Checks when a process counts as the running main application, using a folder laid out like /proc
 * instead of the real process list. Each test writes a process entry with its executable link,
 * arguments and environment, then asks the probe about the current user. The executable, the
 * arguments, the environment and the owner of the entry can each rule a process out.
 */
#include "agents/sentinel/MainApplicationProbe.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/BundleBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// A process list shaped like /proc, with Corvanta's bundle beside it.
class MainApplicationProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        BundleBuilder(bundle()).identifier("com.dwo.corvanta").executable("Corvanta").build();
        std::filesystem::create_directories(processes());
    }

    std::string bundle() const { return folder.path() + "/Corvanta.app"; }
    std::string processes() const { return folder.path() + "/proc"; }

    // Ends each argument and variable with a NUL byte, as /proc does. The link's target need not
    // exist, but an entry of the same number must be gone first, since creating the link again
    // would throw.
    void listProcess(int pid, const std::string& executable, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {}) {
        const std::string process = processes() + "/" + std::to_string(pid);
        std::filesystem::create_directories(process);
        std::filesystem::create_symlink(executable, process + "/exe");
        std::ofstream commandLine(process + "/cmdline", std::ios::binary);
        for (const std::string& argument : arguments) commandLine << argument << '\0';
        std::ofstream variables(process + "/environ", std::ios::binary);
        for (const std::string& variable : environment) variables << variable << '\0';
    }

    bool runs() const { return mainApplicationRuns("com.dwo.corvanta", ::getuid(), processes()); }

    TemporaryFolder folder;
};

TEST_F(MainApplicationProbeTest, CountsOnlyTheMainExecutableRunWithAWindow) {
    const std::string main = bundle() + "/Contents/MacOS/Corvanta";
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string executable;
        bool counts;
    };
    // A hand-off link as argument still counts. The scheduled check is ruled out by its flag or by
    // its service name alone, and the agent by its executable, although it sits in the same
    // bundle.
    const std::vector<Case> cases = {
        {{main}, {}, main, true},
        {{main, "corvanta://uninstall?path=/x.app"}, {"XPC_SERVICE_NAME=other"}, main, true},
        {{main, "--scheduled-leftover-check"}, {}, main, false},
        {{main}, {"XPC_SERVICE_NAME=com.dwo.corvanta.leftovercheck"}, main, false},
        {{"agent"}, {}, bundle() + "/Contents/MacOS/com.dwo.corvanta.sentinel", false},
    };
    for (const Case& entry : cases) {
        std::filesystem::remove_all(processes() + "/100");
        listProcess(100, entry.executable, entry.arguments, entry.environment);
        EXPECT_EQ(runs(), entry.counts) << entry.executable << " " << entry.arguments.back();
    }
}

TEST_F(MainApplicationProbeTest, AProcessOfAnotherUserIsNotThisUsersApplication) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a listed process another owner";
    listProcess(100, bundle() + "/Contents/MacOS/Corvanta", {"Corvanta"});
    // The same entry counts before its owner changes, so the owner alone explains the later
    // refusal.
    ASSERT_TRUE(runs());
    ASSERT_EQ(::lchown((processes() + "/100").c_str(), ::getuid() + 1, 0), 0);
    EXPECT_FALSE(runs());
}

}  // namespace
}  // namespace corvanta
