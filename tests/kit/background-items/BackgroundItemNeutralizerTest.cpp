/*
 * Exercises turning off one launchd item: checking its label, the launchctl calls, moving leftover
 * files to the Trash and the sentences shown to the user. The earlier tests use a fake runner,
 * which gives preset answers and records its calls, and a remover lambda that records the labels
 * it is given. The last fixture brings in the real remover and a temporary home folder, so files
 * really move there. Answers have to be registered before neutralize runs, and the returned
 * outcome is then compared as a whole or flag by flag.
 */
#include "kit/background-items/BackgroundItemNeutralizer.h"

#include <gtest/gtest.h>

#include "testing/FakeCommandRunner.h"
#include "testing/TemporaryFolder.h"
#include "tests/kit/removal/RemovalTestSupport.h"

namespace corvanta {
namespace {

using namespace testsupport;
using Call = FakeCommandRunner::Call;

constexpr std::uint32_t uid = 501;
constexpr char loginItemsSentence[] =
    "macOS keeps a small entry only you can remove, in System Settings > General > Login Items & Extensions.";

// The 501 here must stay equal to uid above: the neutralizer is given uid, and the expected calls
// are compared argument by argument.
std::string target(const std::string& label) { return "gui/501/" + label; }
Call launchctl(const std::string& verb, const std::string& label) { return {"/bin/launchctl", {verb, target(label)}}; }

class BackgroundItemNeutralizerTest : public ::testing::Test {
protected:
    // The fake's key is one flat list with the executable first, whereas a recorded Call keeps the
    // executable apart from its arguments.
    void answer(const std::string& verb, const std::string& label, std::int32_t status) {
        runner.answer({"/bin/launchctl", verb, target(label)}, CommandResult{status, "launchctl says " + verb});
    }

    FakeCommandRunner runner;
    std::vector<std::string> removerCalls;
    std::vector<std::string> leftovers;
    // Declared last because members are initialised in order and this one takes the runner
    // declared above. The lambda reads leftovers when it is called, so a test can still fill that
    // list after the fixture is built.
    BackgroundItemNeutralizer neutralizer{runner, uid, [this](const std::string& label) {
                                              removerCalls.push_back(label);
                                              return leftovers;
                                          }};
};

TEST_F(BackgroundItemNeutralizerTest, ALabelThatIsNotALaunchdLabelIsRefusedBeforeAnythingRuns) {
    // The run of 257 letters is one over the longest accepted label; the next test covers 256. The
    // others try a shell separator, an empty label, a leading hyphen, a parent-folder path, a
    // space and a trailing newline.
    const std::string labels[] = {"com.example.agent;x", std::string(257, 'a'), "", "-com.example", "../com.example",
                                  "com.example agent",   "com.example\n"};
    for (const std::string& label : labels) {
        SCOPED_TRACE(label);
        const auto outcome = neutralizer.neutralize(label, "Foo Agent");

        // Comparing with an otherwise default outcome also shows that no running, stopped or
        // disabled flag and no moved path was set. The display name is kept in the outcome,
        // although the refusal message does not use it.
        BackgroundItemNeutralizeOutcome expected;
        expected.label = label;
        expected.refused = true;
        expected.displayName = "Foo Agent";
        EXPECT_EQ(outcome, expected);
        EXPECT_EQ(outcome.message(), "Couldn't turn this item off: its identifier is not a valid launchd label.");
    }
    // Checked once after the loop, so a single launchctl or remover call for one of the labels
    // would fail the test.
    EXPECT_TRUE(runner.calls().empty());
    EXPECT_TRUE(removerCalls.empty());
}

TEST_F(BackgroundItemNeutralizerTest, TheLongestLaunchdLabelIsAccepted) {
    const std::string label(256, 'a');
    const auto outcome = neutralizer.neutralize(label, std::nullopt);
    EXPECT_FALSE(outcome.refused);
    // No answers are registered, so this is the same situation as "launchctl cannot start" in the
    // table below: print and disable are tried, bootout is not.
    EXPECT_EQ(runner.calls().size(), 2u);
    EXPECT_EQ(removerCalls, std::vector<std::string>{label});
}

TEST_F(BackgroundItemNeutralizerTest, LaunchctlAnswersDecideTheFlagsTheCommandsAndTheFirstSentence) {
    const std::string label = "com.example.agent";
    // Each flag follows one exit status of 0: print gives wasRunning, bootout gives stopped,
    // disable gives disabled. Bootout runs only after print succeeded, so "unknown job" leaves its
    // prepared bootout answer unused. The sentence looks at disable first: with statuses 0, 1, 0
    // the job was stopped, yet the text still says the change was not confirmed.
    const struct {
        const char* name;
        std::optional<std::int32_t> print, disable, bootout;  // absent: launchctl cannot start
        bool wasRunning, stopped, disabled;
        bool bootoutRuns;
        const char* firstSentence;
    } cases[] = {
        {"unknown job", 113, 0, 0, false, false, true, false,
         "Turned off this item, so it can no longer run at login."},
        {"everything succeeds", 0, 0, 0, true, true, true, true,
         "Stopped and turned off this item, so it can no longer run at login."},
        {"bootout fails", 0, 0, 3, true, false, true, true, "Turned off this item, so it can no longer run at login."},
        {"disable fails", 0, 1, 0, true, true, false, true,
         "Tried to turn this item off, but launchd did not confirm the change."},
        {"unknown job, disable fails", 113, 1, 0, false, false, false, false,
         "Tried to turn this item off, but launchd did not confirm the change."},
        {"launchctl cannot start", std::nullopt, std::nullopt, std::nullopt, false, false, false, false,
         "Tried to turn this item off, but launchd did not confirm the change."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This runner, and the remover list below, hide the fixture's members of the same name, so
        // recorded calls and answers do not carry over from one case to the next.
        FakeCommandRunner runner;
        const auto answer = [&](const std::string& verb, std::optional<std::int32_t> status) {
            if (status) runner.answer({"/bin/launchctl", verb, target(label)}, CommandResult{*status, "says " + verb});
        };
        answer("print", c.print);
        answer("disable", c.disable);
        answer("bootout", c.bootout);
        std::vector<std::string> removerCalls;
        const BackgroundItemNeutralizer neutralizer{runner, uid, [&](const std::string& asked) {
                                                        removerCalls.push_back(asked);
                                                        return std::vector<std::string>{};
                                                    }};

        const auto outcome = neutralizer.neutralize(label, std::nullopt);

        EXPECT_FALSE(outcome.refused);
        EXPECT_EQ(outcome.wasRunning, c.wasRunning);
        EXPECT_EQ(outcome.stopped, c.stopped);
        EXPECT_EQ(outcome.disabled, c.disabled);
        // The whole list is compared, which fixes the order as well: print, then disable, then
        // bootout.
        std::vector<Call> expectedCalls = {launchctl("print", label), launchctl("disable", label)};
        if (c.bootoutRuns) expectedCalls.push_back(launchctl("bootout", label));
        EXPECT_EQ(runner.calls(), expectedCalls);
        // The leftovers go whatever launchd answered.
        EXPECT_EQ(removerCalls, std::vector<std::string>{label});
        // The remover returned no paths, so there is no middle sentence and the Login Items
        // sentence follows the first directly. Without a display name the text says "this item".
        EXPECT_EQ(outcome.message(), std::string(c.firstSentence) + " " + loginItemsSentence);
    }
}

TEST_F(BackgroundItemNeutralizerTest, TheOutcomeCarriesTheMovedPathsAndTheDisplayName) {
    answer("print", "com.example.agent", 0);
    answer("disable", "com.example.agent", 0);
    answer("bootout", "com.example.agent", 0);
    leftovers = {"/Users/u/Library/Preferences/com.example.agent.plist"};

    const auto outcome = neutralizer.neutralize("com.example.agent", "Foo Agent");

    BackgroundItemNeutralizeOutcome expected;
    expected.label = "com.example.agent";
    expected.wasRunning = expected.stopped = expected.disabled = true;
    expected.trashedPaths = leftovers;
    expected.displayName = "Foo Agent";
    EXPECT_EQ(outcome, expected);
    EXPECT_EQ(outcome.message(),
              "Stopped and turned off \"Foo Agent\", so it can no longer run at login. Moved its leftover settings "
              "file to the Trash (recoverable). " +
                  std::string(loginItemsSentence));
}

TEST(BackgroundItemNeutralizeOutcomeTest, TheMiddleSentenceCountsTheMovedFiles) {
    // One moved file gets its own wording without a number; from two on the count is written out.
    const struct {
        std::size_t moved;
        const char* middle;
    } cases[] = {
        {0, ""},
        {1, " Moved its leftover settings file to the Trash (recoverable)."},
        {2, " Moved 2 leftover files to the Trash (recoverable)."},
        {12, " Moved 12 leftover files to the Trash (recoverable)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved);
        BackgroundItemNeutralizeOutcome outcome;
        outcome.label = "com.example.agent";
        outcome.disabled = true;
        // The same path is repeated, so the number in the message is the count of entries, not of
        // distinct paths.
        outcome.trashedPaths.assign(c.moved, "/x.plist");
        outcome.displayName = "Foo Agent";
        EXPECT_EQ(outcome.message(), "Turned off \"Foo Agent\", so it can no longer run at login." +
                                         std::string(c.middle) + " " + loginItemsSentence);
    }
}

class TrashUserLeftoversTest : public ::testing::Test {
protected:
    std::string path(const std::string& relative) const { return home + "/" + relative; }

    TemporaryFolder folder;
    // The order of these members matters: path() reads home, so home must be initialised before
    // preferences and agent, and folder before home.
    std::string home = realPathOf(folder.path()) + "/home";
    std::string preferences = path("Library/Preferences/com.example.agent.plist");
    std::string agent = path("Library/LaunchAgents/com.example.agent.plist");
    ScopedEnvironment homeVariable{"HOME", home};
};

TEST_F(TrashUserLeftoversTest, MovesTheSettingsFileBeforeTheLaunchAgentDefinition) {
    writeFile(preferences, "prefs");
    writeFile(agent, "agent");
    // Shares the label as a prefix but belongs to another identifier. It must stay, which shows
    // that the file name has to match the whole label.
    writeFile(path("Library/Preferences/com.example.agent.other.plist"), "unrelated");
    FakeCommandRunner runner;
    for (const char* verb : {"print", "disable", "bootout"})
        runner.answer({"/bin/launchctl", verb, target("com.example.agent")}, CommandResult{0, ""});

    const auto outcome = BackgroundItemNeutralizer(runner, uid, BackgroundItemNeutralizer::trashUserLeftovers)
                             .neutralize("com.example.agent", "Foo Agent");

    EXPECT_EQ(outcome.trashedPaths, (std::vector<std::string>{preferences, agent}));
    EXPECT_FALSE(exists(preferences));
    EXPECT_FALSE(exists(agent));
    EXPECT_TRUE(exists(path("Library/Preferences/com.example.agent.other.plist")));
    // Both files have the same name, so the second one to arrive gets " 2" added instead of
    // replacing the first. The settings text under the plain name proves that file went first.
    EXPECT_EQ(entriesOf(path(".Trash")),
              (std::set<std::string>{"com.example.agent.plist", "com.example.agent 2.plist"}));
    EXPECT_EQ(readText(path(".Trash/com.example.agent.plist")), "prefs");
    EXPECT_EQ(readText(path(".Trash/com.example.agent 2.plist")), "agent");
    EXPECT_EQ(outcome.message(),
              "Stopped and turned off \"Foo Agent\", so it can no longer run at login. Moved 2 leftover files to the "
              "Trash (recoverable). " +
                  std::string(loginItemsSentence));
}

TEST_F(TrashUserLeftoversTest, MissingFilesAndDanglingLinksAreSkipped) {
    writeFile(agent, "agent");
    fixture::makeSymlink(preferences, path("nowhere.plist"));

    EXPECT_EQ(BackgroundItemNeutralizer::trashUserLeftovers("com.example.agent"), std::vector<std::string>{agent});
    // The link's target does not exist, so this check passes only because exists looks at the link
    // itself.
    EXPECT_TRUE(exists(preferences));
    // On the second run the agent file is already gone and just the dangling link is left, so
    // there is nothing to move.
    EXPECT_TRUE(BackgroundItemNeutralizer::trashUserLeftovers("com.example.agent").empty());
}

TEST_F(TrashUserLeftoversTest, AFailedMoveIsLeftOutAndTheFileStays) {
    writeFile(preferences, "prefs");
    writeFile(agent, "agent");
    // A regular file where the Trash folder belongs makes both moves fail. The remover then
    // returns an empty list, so the outcome cannot claim files that are still in place.
    writeFile(path(".Trash"), "not a folder");

    EXPECT_TRUE(BackgroundItemNeutralizer::trashUserLeftovers("com.example.agent").empty());
    EXPECT_TRUE(exists(preferences));
    EXPECT_TRUE(exists(agent));
}

}  // namespace
}  // namespace corvanta
