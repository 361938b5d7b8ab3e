/*
 * Drives the Finder extension's right-click switch through its two asynchronous operations,
 * reading the state and switching it on, and checks which thread answers and in what order the
 * tool is called. A manual executor holds the queued work until a test releases it, so the moments
 * between a request, its background run and its answer can be observed. Two tests script the
 * tool's answers with a fake runner. The third runs the built tool against a registry in a
 * temporary folder. The flows test adds the layer that makes a check wait for a running switch-on.
 */
#include "app/services/FinderRightClick.h"
#include "app/shell/FinderRightClickFlows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kit/common/CommandRunner.h"
#include "testing/BundleBuilder.h"
#include "testing/FakeCommandRunner.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/modelkit/ManualExecutor.h"

namespace corvanta {
namespace {

constexpr const char* tool = "/opt/corvanta/corvanta-pluginkit";
const std::vector<std::string> listing = {tool, "-m", "-i", "com.dwo.corvanta.FinderExtension"};

// The state the completion gets, which it gets on the main thread only.
std::optional<bool> checked(ManualExecutor& executor, const FinderRightClick& rightClick) {
    // A separate flag is needed because an empty state is itself a valid answer, so the state
    // alone can't show whether the completion ran.
    bool answered = false;
    std::optional<bool> state;
    rightClick.checkEnabled([&](std::optional<bool> enabled) {
        answered = true;
        state = enabled;
    });
    // Runs the background part alone. The completion must still be pending here, since its answer
    // has to be posted back and delivered by runUntilIdle.
    executor.runNextDetached();
    EXPECT_FALSE(answered) << "answered off the main thread";
    executor.runUntilIdle();
    EXPECT_TRUE(answered);
    return state;
}

TEST(FinderRightClickTest, ReadsOnOffOrUnknownFromTheRegistryListing) {
    struct Case {
        const char* name;
        std::optional<CommandResult> result;
        std::optional<bool> enabled;
    };
    // The sign in the first column decides: plus is on, while minus or a blank is off. No line for
    // the extension means unknown, whatever the exit status. A line that was printed counts even
    // when the tool then exits with 1.
    const Case cases[] = {
        {"elected on", CommandResult{0, "+    com.dwo.corvanta.FinderExtension(7)\n"}, true},
        {"elected off", CommandResult{0, "-    com.dwo.corvanta.FinderExtension(7)\n"}, false},
        {"never elected", CommandResult{0, "     com.dwo.corvanta.FinderExtension(7)\n"}, false},
        {"not registered", CommandResult{0, ""}, std::nullopt},
        {"tool failed", CommandResult{1, ""}, std::nullopt},
        {"listed, then failed", CommandResult{1, "+    com.dwo.corvanta.FinderExtension(7)\n"}, true},
        {"tool missing", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ManualExecutor executor;
        auto commands = std::make_shared<FakeCommandRunner>();
        // The case without a result leaves the fake with no answer for the listing, which plays
        // the missing tool.
        if (c.result) commands->answer(listing, *c.result);
        const FinderRightClick rightClick(executor, commands, tool);
        EXPECT_EQ(checked(executor, rightClick), c.enabled) << c.name;
        EXPECT_EQ(executor.detachedPriorities(), std::vector<TaskPriority>{TaskPriority::userInitiated});
    }
}

// With the shipped tool itself: the user's click in place of the settings pane switches it on.
TEST(FinderRightClickTest, TurningItOnThroughTheShippedToolIsSeenByTheNextCheck) {
    TemporaryFolder folder;
    // Both variables must be set before the tool first runs, because the child process inherits
    // them. They keep the registry and the script it writes inside the temporary folder.
    const ScopedEnvironment data("XDG_DATA_HOME", folder.path() + "/data");
    const ScopedEnvironment config("XDG_CONFIG_HOME", folder.path() + "/config");
    const std::string appex = folder.path() + "/Corvanta.app/Contents/PlugIns/CorvantaFinderExtension.appex";
    BundleBuilder(appex).identifier("com.dwo.corvanta.FinderExtension").executable("CorvantaFinderExtension", "x").build();
    std::filesystem::permissions(appex + "/Contents/MacOS/CorvantaFinderExtension", std::filesystem::perms::owner_all);
    const char* binaryDir = std::getenv("CORVANTA_TEST_BINARY_DIR");
    ASSERT_NE(binaryDir, nullptr);
    const std::string pluginKit = std::string(binaryDir) + "/agents/corvanta-pluginkit";
    ManualExecutor executor;
    const auto commands = std::make_shared<CommandRunner>();
    const FinderRightClick rightClick(executor, commands, pluginKit);

    // Three states in order: unknown before the bundle is registered, off once it is added, on
    // after the switch.
    EXPECT_EQ(checked(executor, rightClick), std::nullopt);
    ASSERT_EQ(commands->runWithStatus(pluginKit, {"-a", appex}).status, 0);
    EXPECT_EQ(checked(executor, rightClick), false);

    std::optional<bool> afterSettings;
    rightClick.openSystemSettings([&](std::optional<bool> enabled) { afterSettings = enabled; });
    executor.runUntilIdle();
    EXPECT_EQ(afterSettings, true);
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/data/nautilus/scripts/Uninstall with Corvanta"));
}

// The card asks again right after its button: that check waits for the switch-on to finish.
TEST(FinderRightClickTest, ACheckAskedWhileSwitchingOnAnswersAfterIt) {
    ManualExecutor executor;
    auto commands = std::make_shared<FakeCommandRunner>();
    // The scripted listing says on from the start, so the answer can't prove the order; the
    // recorded calls below do.
    commands->answer(listing, "+    com.dwo.corvanta.FinderExtension(7)\n");
    const FinderRightClick rightClick(executor, commands, tool);
    const auto flows = finderRightClickFlows(rightClick);
    std::vector<std::optional<bool>> answers;

    flows.openSystemSettings();
    flows.checkEnabled([&](std::optional<bool> enabled) { answers.push_back(enabled); });
    // One waiting task is the switch-on itself. A second would mean the check could read the
    // registry before the change.
    EXPECT_EQ(executor.waitingDetached(), 1u) << "the check waits";
    executor.runUntilIdle();

    EXPECT_EQ(answers, (std::vector<std::optional<bool>>{true}));
    std::vector<std::vector<std::string>> arguments;
    for (const auto& call : commands->calls()) arguments.push_back(call.arguments);
    const std::vector<std::string> check = {"-m", "-i", "com.dwo.corvanta.FinderExtension"};
    // The election comes first. The first check is the switch-on reading the new state, and the
    // second is the request that waited.
    EXPECT_EQ(arguments, (std::vector<std::vector<std::string>>{
                             {"-e", "use", "-i", "com.dwo.corvanta.FinderExtension"}, check, check}));

    flows.checkEnabled([&](std::optional<bool> enabled) { answers.push_back(enabled); });
    EXPECT_EQ(executor.waitingDetached(), 1u) << "with nothing switching on, a check runs at once";
}

}  // namespace
}  // namespace corvanta
