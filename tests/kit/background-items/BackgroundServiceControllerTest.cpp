/*
 * Checks how the controller turns a list of job labels into launchctl calls and results, with a
 * scripted command runner standing in for the real tool. A test first scripts the answer for each
 * command line, then calls the controller, then compares both the returned values and the recorded
 * calls. The fixture shares one runner between the script, the controller and the final checks, so
 * the call log covers everything a test did. Pausing asks launchctl about a job before acting on
 * it, and the plain query stops after asking.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "kit/background-items/BackgroundServiceController.h"
#include "platform/foundation/Uuid.h"
#include "testing/FakeCommandRunner.h"

namespace corvanta {
namespace {

// The controller is given no user id, so the expected target is built from the id of the process
// running the tests. For id 501 the label com.example.agent becomes gui/501/com.example.agent.
std::string target(const std::string& label) { return "gui/" + std::to_string(::getuid()) + "/" + label; }

using Call = FakeCommandRunner::Call;
// The verb is argument 0 and the target is argument 1; the loops over recorded calls below index
// by these positions.
Call launchctl(const std::string& verb, const std::string& label) { return {"/bin/launchctl", {verb, target(label)}}; }

class BackgroundServiceControllerTest : public ::testing::Test {
protected:
    // Print exits with 0, which is what makes the job count as registered. Disable exits with 1
    // for every such job, so a test that still expects a pause proves that the result of disable
    // is not taken into account.
    void registered(const std::string& label, CommandResult bootout = {0, ""}) {
        runner.answer({"/bin/launchctl", "print", target(label)}, CommandResult{0, "state = running"});
        runner.answer({"/bin/launchctl", "bootout", target(label)}, bootout);
        runner.answer({"/bin/launchctl", "disable", target(label)}, CommandResult{1, "ignored"});
    }

    FakeCommandRunner runner;
    // Declared after the runner because members are initialized in declaration order and the
    // controller is built from it.
    BackgroundServiceController controller{runner};
};

TEST_F(BackgroundServiceControllerTest, PausesOnlyRegisteredJobsAndKeepsTheBootoutFailure) {
    registered("com.example.agent");
    registered("com.example.stuck", {5, ""});
    registered("com.example.noisy", {3, "Boot-out failed: 3: No such process"});
    registered("com.example.negative", {-2, ""});
    // Only print is scripted here: its non-zero status ends the work on this label, and it is not
    // reported as an error.
    runner.answer({"/bin/launchctl", "print", target("com.example.gone")}, CommandResult{113, "Could not find service"});

    const auto operations = controller.pauseRegisteredUserServices(
        {"com.example.agent", "com.example.gone", "com.example.stuck", "com.example.noisy", "com.example.negative"});

    ASSERT_EQ(operations.size(), 5u);
    // Paused follows the exit status of bootout alone. When bootout fails, its output becomes the
    // error if there is any, as for status 3; with empty output the text is built from the status,
    // so 5 gives "launchctl exited with status 5." and -2 keeps its sign.
    const struct {
        const char* label;
        bool wasRegistered;
        bool paused;
        std::optional<std::string> error;
    } expected[] = {
        {"com.example.agent", true, true, std::nullopt},
        {"com.example.gone", false, false, std::nullopt},
        {"com.example.stuck", true, false, "launchctl exited with status 5."},
        {"com.example.noisy", true, false, "Boot-out failed: 3: No such process"},
        {"com.example.negative", true, false, "launchctl exited with status -2."},
    };
    for (std::size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_TRUE(isUuidString(operations[i].id));
        EXPECT_EQ(operations[i].serviceIdentifier, expected[i].label);
        EXPECT_EQ(operations[i].wasRegistered, expected[i].wasRegistered);
        EXPECT_EQ(operations[i].paused, expected[i].paused);
        EXPECT_EQ(operations[i].errorDescription, expected[i].error);
    }
    // Each label is finished before the next one starts, and disable runs even after a failed
    // bootout. Four registered jobs with three calls each and one lone print make 13 calls.
    EXPECT_EQ(runner.calls(), (std::vector<Call>{
                                  launchctl("print", "com.example.agent"),
                                  launchctl("bootout", "com.example.agent"),
                                  launchctl("disable", "com.example.agent"),
                                  launchctl("print", "com.example.gone"),
                                  launchctl("print", "com.example.stuck"),
                                  launchctl("bootout", "com.example.stuck"),
                                  launchctl("disable", "com.example.stuck"),
                                  launchctl("print", "com.example.noisy"),
                                  launchctl("bootout", "com.example.noisy"),
                                  launchctl("disable", "com.example.noisy"),
                                  launchctl("print", "com.example.negative"),
                                  launchctl("bootout", "com.example.negative"),
                                  launchctl("disable", "com.example.negative"),
                              }));
}

// Nothing is scripted, so the runner has no result for print. That is treated like an unknown job:
// one attempt, no bootout and no disable.
TEST_F(BackgroundServiceControllerTest, ALaunchctlThatCannotStartMeansNotRegistered) {
    const auto operations = controller.pauseRegisteredUserServices({"com.example.agent"});
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_FALSE(operations[0].wasRegistered);
    EXPECT_FALSE(operations[0].paused);
    EXPECT_EQ(runner.calls().size(), 1u);
}

TEST_F(BackgroundServiceControllerTest, LabelsThatAreNotLaunchdLabelsOrBelongToTheSystemNeverReachLaunchctl) {
    registered("com.example.agent");
    // One entry per reason to drop a label: empty, the Apple prefix in two spellings of case, a
    // space, a leading hyphen, slashes that would alter the target path, a length of 257, and a
    // trailing newline.
    const std::vector<std::string> dropped = {"",
                                              "com.apple.Finder",
                                              "COM.Apple.mdworker",
                                              "com.example agent",
                                              "-com.example",
                                              "../../system/com.example",
                                              "com.example/../x",
                                              std::string(257, 'a'),
                                              "com.example\n"};
    std::vector<std::string> labels = dropped;
    // The good label sits between dropped ones, so filtering has to go on past a bad entry rather
    // than stop at it.
    labels.insert(labels.begin() + 3, "com.example.agent");

    const auto operations = controller.pauseRegisteredUserServices(labels);
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].serviceIdentifier, "com.example.agent");
    EXPECT_TRUE(operations[0].paused);
    // The query applies the same filter as pausing, and the loop below checks the calls of both.
    EXPECT_EQ(controller.registeredUserServices(labels), std::vector<std::string>{"com.example.agent"});
    for (const auto& call : runner.calls()) EXPECT_EQ(call.arguments.at(1), target("com.example.agent"));
}

TEST_F(BackgroundServiceControllerTest, RegisteredServicesKeepInputOrderAndRunOnlyPrint) {
    registered("com.example.b");
    registered("com.example.a");
    // The expected order, b before a, differs from alphabetical order, so sorting would fail the
    // test. The label without a scripted answer is left out.
    EXPECT_EQ(controller.registeredUserServices({"com.example.b", "com.example.none", "com.example.a"}),
              (std::vector<std::string>{"com.example.b", "com.example.a"}));
    for (const auto& call : runner.calls()) EXPECT_EQ(call.arguments.at(0), "print");
}

}  // namespace
}  // namespace corvanta
