/*
 * Runs the pluginkit command in process against a registry file and file-manager settings in a
 * temporary folder. The tests follow one extension from registration through election to removal,
 * and check after the steps both the printed listing and the files installed for the file
 * managers, since the two have to agree. Others cover refused commands, forged identifiers and the
 * quoting in the installed files. Status 64 stands for a malformed command line, 1 for a
 * well-formed request that fails.
 */
#include "agents/pluginkit/PluginKitCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/FileIO.h"
#include "testing/BundleBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// An action the user made, which has to survive installing and removing Corvanta's own action in
// the same file.
const std::string userAction =
    "<action>\n\t<name>Open Terminal Here</name>\n\t<unique-id>1234-1</unique-id>\n\t<command>xterm</command>\n</action>\n";

// The members build on one another in declaration order: the folder, then the paths and the
// registry inside it. They are complete before the constructor's body writes to those paths, so
// keep that order.
class PluginKitTest : public ::testing::Test {
protected:
    PluginKitTest() {
        BundleBuilder(appex).identifier("com.dwo.corvanta.FinderExtension").version("1.0").info("CFBundleVersion", std::string("7"))
            .executable("CorvantaFinderExtension", "#!/bin/sh\n").build();
        std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(folders.configHome + "/Thunar");
        std::ofstream(IntegrationFiles::thunarActionsPath(folders))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" << userAction << "</actions>\n";
    }

    PluginKitOutcome run(std::vector<std::string> arguments) { return runPluginKitCommand(arguments, registry); }
    std::string thunarActions() const { return readFile(IntegrationFiles::thunarActionsPath(folders), 1 << 20).valueOr(""); }

    TemporaryFolder folder;
    IntegrationFiles::Folders folders{folder.path() + "/data", folder.path() + "/config", {}};
    PluginRegistry registry{folder.path() + "/data/corvanta/pluginkit.json", folders};
    std::string appex = folder.path() + "/Corvanta.app/Contents/PlugIns/CorvantaFinderExtension.appex";
    std::string executable = appex + "/Contents/MacOS/CorvantaFinderExtension";
};

TEST_F(PluginKitTest, ListsTheElectionAndKeepsTheFileManagerActionsInStepWithIt) {
    const std::vector<std::string> list = {"-m", "-i", "com.dwo.corvanta.FinderExtension"};
    // An empty registry is not an error: status 0 and no output.
    EXPECT_EQ(run(list), (PluginKitOutcome{0, "", ""}));

    EXPECT_EQ(run({"-a", appex}).status, 0);
    // The first column shows the election: blank for none, "+" for use, "-" for ignore, padded to
    // five characters. The number in brackets is CFBundleVersion, 7, and not the version 1.0.
    EXPECT_EQ(run(list).output, "     com.dwo.corvanta.FinderExtension(7)\n");
    // Registering alone installs nothing; the actions wait for the election.
    EXPECT_FALSE(IntegrationFiles::installedFor(folders, executable));

    EXPECT_EQ(run({"-e", "use", "-i", "com.dwo.corvanta.FinderExtension"}).status, 0);
    EXPECT_EQ(run(list).output, "+    com.dwo.corvanta.FinderExtension(7)\n");
    EXPECT_TRUE(IntegrationFiles::installedFor(folders, executable));
    EXPECT_NE(thunarActions().find(userAction), std::string::npos);

    // Re-adding keeps the user's election and the actions.
    EXPECT_EQ(run({"-a", appex}).status, 0);
    EXPECT_EQ(run({"-m"}).output, "+    com.dwo.corvanta.FinderExtension(7)\n");
    EXPECT_TRUE(IntegrationFiles::installedFor(folders, executable));

    EXPECT_EQ(run({"-e", "ignore", "-i", "com.dwo.corvanta.FinderExtension"}).status, 0);
    EXPECT_EQ(run(list).output, "-    com.dwo.corvanta.FinderExtension(7)\n");
    EXPECT_FALSE(std::filesystem::exists(IntegrationFiles::nautilusScriptPath(folders)));
    EXPECT_FALSE(std::filesystem::exists(IntegrationFiles::dolphinServiceMenuPath(folders)));
    // Byte for byte the file the fixture wrote, so removal takes out Corvanta's action and leaves
    // no trace in the rest.
    EXPECT_EQ(thunarActions(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + userAction + "</actions>\n");

    // Elected again so that the removal below has installed actions to take away.
    EXPECT_EQ(run({"-e", "use", "-i", "com.dwo.corvanta.FinderExtension"}).status, 0);
    EXPECT_EQ(run({"-r", appex}).status, 0);
    EXPECT_EQ(run(list).output, "");
    EXPECT_FALSE(IntegrationFiles::installedFor(folders, executable));
}

TEST_F(PluginKitTest, RefusesWhatItCannotDo) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // The first five can't be understood as commands, the last three name something that is absent
    // or not registered.
    const Case cases[] = {
        {{}, 64},
        {{"-m", "-a", "x"}, 64},
        {{"-e", "maybe", "-i", "com.dwo.corvanta.FinderExtension"}, 64},
        {{"-e", "use"}, 64},
        {{"-a"}, 64},
        {{"-a", folder.path() + "/Missing.appex"}, 1},
        {{"-e", "use", "-i", "com.example.Unknown"}, 1},
        {{"-r", appex}, 1},
    };
    for (const auto& c : cases) {
        const auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << ::testing::PrintToString(c.arguments);
        EXPECT_FALSE(outcome.error.empty());
    }
    // Valid JSON of the wrong shape must fail the listing and not pass for an empty registry.
    std::ofstream(folder.path() + "/data/corvanta/pluginkit.json") << "{\"not\": \"a registry\"}";
    EXPECT_EQ(run({"-m"}).status, 1);
}

// Printed as it is, this identifier would end its line after "com.example.X(1)" and start another
// with "+    com.dwo.corvanta.FinderExtension", which reads as an elected extension.
TEST_F(PluginKitTest, RefusesIdentifiersThatWouldForgeAListingLine) {
    const std::string forged = folder.path() + "/Forged.appex";
    BundleBuilder(forged).identifier("com.example.X(1)\n+    com.dwo.corvanta.FinderExtension").version("1.0")
        .executable("X", "#!/bin/sh\n").build();
    std::filesystem::permissions(forged + "/Contents/MacOS/X", std::filesystem::perms::owner_all);
    EXPECT_EQ(run({"-a", forged}).status, 1);

    std::filesystem::create_directories(folder.path() + "/data/corvanta");
    // Puts such an identifier straight into the registry file, so it skips the check made on
    // adding. Reading has to refuse it as well, and print nothing.
    std::ofstream(folder.path() + "/data/corvanta/pluginkit.json")
        << R"([{"identifier": "a\n+    com.dwo.corvanta.FinderExtension", "path": "/x", "version": "1",)"
        << R"( "executable": "/x/y", "election": "use"}])";
    const auto listed = run({"-m", "-i", "com.dwo.corvanta.FinderExtension"});
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.output, "");
}

TEST(IntegrationFilesTest, TheNautilusScriptPassesEverySelectedPathAsItIs) {
    TemporaryFolder folder;
    const IntegrationFiles::Folders folders{folder.path() + "/data", folder.path() + "/config", {}};
    // An executable whose own path needs quoting, recording the arguments it gets.
    const std::string tools = folder.path() + "/it's \"odd\" $HOME `x` \\ 100%";
    std::filesystem::create_directories(tools);
    const std::string executable = tools + "/record";
    // Writes each argument followed by "|" to a file beside the script, so split or joined
    // arguments become visible.
    std::ofstream(executable) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$(dirname \"$0\")/args\"\n";
    std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
    ASSERT_TRUE(IntegrationFiles::install(folders, executable));
    EXPECT_TRUE(IntegrationFiles::installedFor(folders, executable));

    // The single quotes keep this shell from touching "&x" and "$y"; if the script handed them on
    // unquoted, its own shell would change them.
    const std::string command = "'" + IntegrationFiles::nautilusScriptPath(folders) + "' 'A B.app' '&x' '$y'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(tools + "/args", 4096).valueOr(""), "A B.app|&x|$y|");

    const auto menu = readFile(IntegrationFiles::dolphinServiceMenuPath(folders), 4096).valueOr("");
    // Two layers of escaping meet in the Exec line. Quoting turns a double quote into \" and a
    // backslash into \\, then the escaping of string values doubles each backslash, giving \\" and
    // four backslashes. A percent sign is doubled because a single one starts a field code such as
    // %F.
    EXPECT_NE(menu.find("Exec=\"" + folder.path() + "/it's \\\\\"odd\\\\\" \\\\$HOME \\\\`x\\\\` \\\\\\\\ 100%%/record\" %F\n"),
              std::string::npos)
        << menu;
    // An entry takes one line, so a path with a line feed is refused.
    EXPECT_FALSE(IntegrationFiles::install(folders, folder.path() + "/line\nfeed"));

    // A program path without reserved characters is written as it is, as Debian 12's xdg-open needs.
    const std::string plain = folder.path() + "/tools-1.0_ü=100%/record";
    // Installs over the files of the first program, so the menu must now name the new one.
    ASSERT_TRUE(IntegrationFiles::install(folders, plain));
    const auto plainMenu = readFile(IntegrationFiles::dolphinServiceMenuPath(folders), 4096).valueOr("");
    // The line break in front proves that the value starts without a quote. The percent sign is
    // doubled even so.
    EXPECT_NE(plainMenu.find("\nExec=" + folder.path() + "/tools-1.0_ü=100%%/record %F\n"), std::string::npos)
        << plainMenu;
}

}  // namespace
}  // namespace corvanta
