/*
 * Starts the built extension executable as a child process against bundles in a temporary folder,
 * with a small xdg-open script first on PATH, and judges it from outside by exit status and by
 * what the script or standard error left in a file. The statuses pinned here are 0 after a
 * hand-over, 1 when the arguments hold no application and 2 when the opener fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/FileIO.h"
#include "shared/HandoffLink.h"
#include "testing/BundleBuilder.h"
#include "testing/TemporaryFolder.h"
#include "tests/agents/RunningProgram.h"

namespace corvanta {
namespace {

// The extension program as a file-manager action runs it, with an xdg-open on PATH that records.
TEST(FinderExtensionProgramTest, HandsTheFirstSelectedApplicationToCorvanta) {
    TemporaryFolder root;
    std::filesystem::create_directories(root.path() + "/bin");
    const std::string opened = root.path() + "/opened";
    // The script appends, so a second opening would add a second line and fail the comparison with
    // a single URL.
    writeExecutable(root.path() + "/bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    const std::string first = BundleBuilder(root.path() + "/R&D #1 100%\nTool.app").identifier("com.example.A").build();
    const std::string second = BundleBuilder(root.path() + "/Second.app").identifier("com.example.B").build();
    std::filesystem::create_directories(root.path() + "/Documents");
    const std::map<std::string, std::string> environment = {{"PATH", root.path() + "/bin:/usr/bin:/bin"}};

    // RunningProgram starts argv[0] as a path, so the executable goes in front of the selected
    // items.
    const auto runWith = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), CORVANTA_FINDER_EXTENSION_EXECUTABLE);
        RunningProgram program(arguments, environment);
        return program.wait();
    };

    EXPECT_EQ(runWith({root.path() + "/Documents", first, second}), 0);
    // Polling keeps the check independent of whether the script has written its line by the time
    // the program ends.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(opened); }));
    EXPECT_EQ(readFile(opened, 4096).valueOr(""), HandoffLink::uninstallURL(first) + "\n");

    EXPECT_EQ(runWith({root.path() + "/Documents"}), 1);
    EXPECT_EQ(runWith({}), 1);
}

// An opener that fails is reported: a status of its own and one line on standard error.
TEST(FinderExtensionProgramTest, AFailedOpenerEndsTheRunWithOneLineOfReason) {
    TemporaryFolder root;
    std::filesystem::create_directories(root.path() + "/bin");
    writeExecutable(root.path() + "/bin/xdg-open", "#!/bin/sh\nexit 4\n");
    const std::string application = BundleBuilder(root.path() + "/Tool.app").identifier("com.example.A").build();
    const std::string errors = root.path() + "/errors";
    // The shell only redirects standard error to $ERRORS. With exec it becomes the extension, so
    // wait() gets the extension's own status.
    RunningProgram program({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$ERRORS\"", CORVANTA_FINDER_EXTENSION_EXECUTABLE,
                            application},
                           {{"PATH", root.path() + "/bin:/usr/bin:/bin"}, {"ERRORS", errors}});
    EXPECT_EQ(program.wait(), 2);
    EXPECT_EQ(readFile(errors, 4096).valueOr(""),
              "Could not hand the application to Corvanta: xdg-open ended with status 4.\n");
}

}  // namespace
}  // namespace corvanta
