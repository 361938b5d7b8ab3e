/*
 * Checks how arguments and environment decide between an interactive launch and the scheduled
 * leftover check, and what each launch then does. The table test calls launchMode directly. The
 * next two hand launch a pair of callbacks and record which one ran, the returned status and what
 * the user defaults held. The last covers environmentOf, which turns a raw environ array into the
 * kind of map the other two functions take.
 */
#include "app/shell/CorvantaLauncher.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using Mode = CorvantaLauncher::LaunchMode;
using Environment = std::map<std::string, std::string>;

// Either signal is enough: the exact switch anywhere among the arguments, or an XPC_SERVICE_NAME
// equal to the job label. Nothing is matched loosely, so "com.dwo.corvanta.leftovercheck2" and
// "--scheduled-leftover-check=1" both stay interactive.
TEST(CorvantaLauncherTest, LaunchModeTable) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        Environment environment;
        Mode mode;
    } cases[] = {
        {"the switch", {"/opt/Corvanta", "--scheduled-leftover-check"}, {}, Mode::scheduledLeftoverCheck},
        {"the switch anywhere", {"/opt/Corvanta", "-v", "--scheduled-leftover-check", "x"}, {},
         Mode::scheduledLeftoverCheck},
        {"the switch and another job label", {"/opt/Corvanta", "--scheduled-leftover-check"},
         {{"XPC_SERVICE_NAME", "com.example.other"}}, Mode::scheduledLeftoverCheck},
        {"the job label alone", {"/opt/Corvanta"}, {{"XPC_SERVICE_NAME", "com.dwo.corvanta.leftovercheck"}},
         Mode::scheduledLeftoverCheck},
        {"plain launch", {"/opt/Corvanta"}, {}, Mode::interactive},
        {"another job label", {"/opt/Corvanta"}, {{"XPC_SERVICE_NAME", "com.dwo.corvanta.sentinel"}}, Mode::interactive},
        {"label inside a longer one", {"/opt/Corvanta"},
         {{"XPC_SERVICE_NAME", "application.com.dwo.corvanta.leftovercheck.1234"}}, Mode::interactive},
        {"label with a suffix", {"/opt/Corvanta"}, {{"XPC_SERVICE_NAME", "com.dwo.corvanta.leftovercheck2"}},
         Mode::interactive},
        {"label in capitals", {"/opt/Corvanta"}, {{"XPC_SERVICE_NAME", "COM.DWO.CORVANTA.LEFTOVERCHECK"}},
         Mode::interactive},
        {"empty service name", {"/opt/Corvanta"}, {{"XPC_SERVICE_NAME", ""}}, Mode::interactive},
        {"switch with a value", {"/opt/Corvanta", "--scheduled-leftover-check=1"}, {}, Mode::interactive},
        {"switch in capitals", {"/opt/Corvanta", "--Scheduled-Leftover-Check"}, {}, Mode::interactive},
        {"switch with one dash", {"/opt/Corvanta", "-scheduled-leftover-check"}, {}, Mode::interactive},
        {"switch prefix", {"/opt/Corvanta", "--scheduled-leftover"}, {}, Mode::interactive},
        {"switch as an environment value", {"/opt/Corvanta"}, {{"CORVANTA", "--scheduled-leftover-check"}},
         Mode::interactive},
    };
    for (const auto& each : cases)
        EXPECT_EQ(CorvantaLauncher::launchMode(each.arguments, each.environment), each.mode) << each.name;
}

TEST(CorvantaLauncherTest, HeadlessLaunchRunsTheCheckAndRegistersNothing) {
    InMemoryUserDefaults defaults;
    bool checked = false, started = false;
    const int status = CorvantaLauncher::launch({"/opt/Corvanta", "--scheduled-leftover-check"}, {}, defaults,
                                                {[&] { checked = true; }, [&] {
                                                     started = true;
                                                     // If the application callback ran by mistake, this 3
                                                     // would come back in place of the expected 0.
                                                     return 3;
                                                 }});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(started);
    // Asking for the object tells an absent key from one registered as false, which a boolean
    // could not.
    EXPECT_FALSE(defaults.object(CorvantaLauncher::persistenceIgnoreStateKey).has_value());
}

TEST(CorvantaLauncherTest, InteractiveLaunchRegistersWithoutStoringThenRunsTheApplication) {
    TemporaryFolder folder;
    // Backed by a file, so that the last expectation can see whether anything was written to disk.
    PlistFileUserDefaults defaults(folder.path() + "/com.dwo.corvanta.plist");
    bool checked = false, registeredBeforeStart = false;
    const int status = CorvantaLauncher::launch({"/opt/Corvanta"}, {}, defaults,
                                                {[&] { checked = true; }, [&] {
                                                     // Read inside the callback because the order
                                                     // matters: a look after launch returns would also
                                                     // pass if the registration came last.
                                                     registeredBeforeStart =
                                                         defaults.boolForKey(CorvantaLauncher::persistenceIgnoreStateKey);
                                                     return 3;
                                                 }});
    EXPECT_EQ(status, 3);
    EXPECT_FALSE(checked);
    EXPECT_TRUE(registeredBeforeStart);
    EXPECT_FALSE(pathExists(defaults.path()));
}

TEST(CorvantaLauncherTest, ReadsTheProcessEnvironment) {
    char first[] = "XPC_SERVICE_NAME=com.dwo.corvanta.leftovercheck";
    char second[] = "EMPTY=";
    char third[] = "XPC_SERVICE_NAME=later";
    // A repeated name keeps its first value, so this entry must not replace the one above. An
    // entry with nothing after "=" is kept with an empty value.
    char* environ[] = {first, second, third, nullptr};
    const auto environment = CorvantaLauncher::environmentOf(environ);
    EXPECT_EQ(environment.at("XPC_SERVICE_NAME"), "com.dwo.corvanta.leftovercheck");
    EXPECT_EQ(environment.at("EMPTY"), "");
}

}  // namespace
}  // namespace corvanta
