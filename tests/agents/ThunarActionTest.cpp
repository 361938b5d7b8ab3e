/*
 * Installs the Thunar custom action below a temporary folder, then checks what the user's action
 * file holds after install and remove, and what a shell really runs once the command's percent
 * codes are filled in. For the second check the command goes through thunarExpanded and then
 * runShell, and a small script at the install path writes down the arguments it received. Both
 * tests share a fixture whose folders all lie below its own temporary folder, so neither touches
 * the real settings.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "agents/finder-extension/IntegrationFiles.h"
#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// The shell expands nothing inside single quotes, but they cannot hold a single quote themselves.
// Each one therefore closes the string, adds an escaped quote and opens the string again: it's
// becomes 'it'\''s'. An empty text becomes '', which the shell still passes on as one argument.
std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Thunar's expansion of a custom action's command for a selection: "%f"/"%F" the quoted path(s),
// "%d"/"%D" their folders, "%n"/"%N" their names, "%u"/"%U" their file URIs, "%%" a "%", any other
// "%" code dropped.
std::string thunarExpanded(const std::string& command, const std::vector<std::string>& selection) {
    // The lower-case codes take only the first item, so the selection must hold at least one path.
    // Each part is quoted by itself, which keeps one shell word per item: for /a and /b, "%F"
    // gives '/a' '/b' and "%f" gives '/a'.
    const auto each = [&](bool all, const std::function<std::string(const std::string&)>& part) {
        std::string joined;
        for (std::size_t index = 0; index < (all ? selection.size() : 1); ++index)
            joined += (index ? " " : "") + shellQuote(part(selection[index]));
        return joined;
    };
    const auto folderOf = [](const std::string& path) { return std::filesystem::path(path).parent_path().string(); };
    const auto nameOf = [](const std::string& path) { return std::filesystem::path(path).filename().string(); };
    const auto uriOf = [](const std::string& path) { return "file://" + path; };
    const auto itself = [](const std::string& path) { return path; };
    std::string expanded;
    for (std::size_t index = 0; index < command.size(); ++index) {
        // A "%" that ends the command has no code after it and is kept as it is. This check also
        // keeps the step to the next character below within the string.
        if (command[index] != '%' || index + 1 == command.size()) {
            expanded += command[index];
            continue;
        }
        // The code is consumed together with its "%", and inserted text is not scanned again. So
        // "%%f" becomes a plain "%f", and a path that itself contains "%f" stays as it is.
        const char code = command[++index];
        switch (code) {
            case 'f': case 'F': expanded += each(code == 'F', itself); break;
            case 'd': case 'D': expanded += each(code == 'D', folderOf); break;
            case 'n': case 'N': expanded += each(code == 'N', nameOf); break;
            case 'u': case 'U': expanded += each(code == 'U', uriOf); break;
            case '%': expanded += '%'; break;
            default: break;
        }
    }
    return expanded;
}

// Runs `/bin/sh -c command` in `folder`, as Thunar does; its exit status.
int runShell(const std::string& command, const std::string& folder) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit on every failure, so it never goes on running tests as a
        // second copy of the test program. Both 126 and 127 differ from the 0 that the caller
        // expects.
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A shell ended by a signal has no exit status. The -1 lies outside the range 0 to 255 and so
    // cannot be taken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tests cut this text or insert into it at its last closing actions tag, so that tag has to
// stay at the end, after both actions.
const std::string systemActions =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n"
    "<action>\n\t<name>Open Terminal Here</name>\n\t<unique-id>1-1</unique-id>\n\t<command>exo-open %f</command>\n</action>\n"
    "<action>\n\t<name>Search</name>\n\t<unique-id>1-2</unique-id>\n\t<command>catfish %f</command>\n</action>\n"
    "</actions>\n";

class ThunarActionTest : public ::testing::Test {
protected:
    std::string userActions() const { return IntegrationFiles::thunarActionsPath(folders); }

    TemporaryFolder folder;
    // The order of the three system folders matters: "nowhere" is never created, so the search has
    // to get past a missing folder, and "xdg" has to win over "later". The folder member must be
    // declared before this one, because its path is used here.
    IntegrationFiles::Folders folders{folder.path() + "/data", folder.path() + "/config",
                                      {folder.path() + "/nowhere", folder.path() + "/xdg", folder.path() + "/later"}};
};

TEST_F(ThunarActionTest, StartsFromTheSystemActionsAndLeavesExactlyThemWhenOursGoes) {
    std::filesystem::create_directories(folder.path() + "/xdg/Thunar");
    std::filesystem::create_directories(folder.path() + "/later/Thunar");
    std::ofstream(folder.path() + "/xdg/Thunar/uca.xml") << systemActions;
    // This list is valid but empty. If it were taken in place of the one under "xdg", the
    // installed file would lack the two system actions and the prefix check would fail.
    std::ofstream(folder.path() + "/later/Thunar/uca.xml") << "<actions>\n</actions>\n";
    const std::string executable = folder.path() + "/CorvantaFinderExtension";

    ASSERT_TRUE(IntegrationFiles::install(folders, executable));
    const std::string installed = readFile(userActions(), 1 << 20).valueOr("");
    // The prefix stops just before the closing tag, since the new action has to go in ahead of it.
    // Everything earlier must be carried over byte for byte.
    EXPECT_TRUE(installed.starts_with(systemActions.substr(0, systemActions.rfind("</actions>")))) << installed;
    EXPECT_TRUE(IntegrationFiles::installedFor(folders, executable));

    // Nothing of the user's own besides ours: Thunar reads the system's two actions again.
    ASSERT_TRUE(IntegrationFiles::remove(folders));
    EXPECT_FALSE(std::filesystem::exists(userActions()));

    // An action the user added meanwhile stays, with the system's two.
    ASSERT_TRUE(IntegrationFiles::install(folders, executable));
    std::string withOwn = readFile(userActions(), 1 << 20).valueOr("");
    const std::string own = "<action>\n\t<name>Mine</name>\n\t<unique-id>9-9</unique-id>\n\t<command>mine</command>\n</action>\n";
    // Inserted before the last closing tag, the user's action comes after the installed one, so
    // remove has to cut a piece out of the middle and close the gap exactly.
    withOwn.insert(withOwn.rfind("</actions>"), own);
    std::ofstream(userActions()) << withOwn;
    ASSERT_TRUE(IntegrationFiles::remove(folders));
    std::string expected = systemActions;
    expected.insert(expected.rfind("</actions>"), own);
    EXPECT_EQ(readFile(userActions(), 1 << 20).valueOr(""), expected);
}

TEST_F(ThunarActionTest, ThunarRunsOnlyOurProgramWhateverTheFolderAndInstallPathsHold) {
    // The install path carries Thunar codes and shell text; so do the selected folders' names.
    const std::string tools = folder.path() + "/D 100%free %f %F %d %u %% it's $(touch pwned-install) `x`";
    std::filesystem::create_directories(tools);
    const std::string executable = tools + "/record";
    // The script writes a bar after each argument, which makes the argument boundaries visible: "a
    // b" and "c" give "a b|c|", while a path split at its space would give an extra bar.
    std::ofstream(executable) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" + folder.path() +
                                     "/args'\n";
    std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
    ASSERT_TRUE(IntegrationFiles::install(folders, executable));
    const std::string command = IntegrationFiles::thunarCommand(executable);
    EXPECT_NE(readFile(userActions(), 1 << 20).valueOr("").find("<command>"), std::string::npos);

    // The planted touch commands use relative names, so if the shell ran one, its file would
    // appear in this working folder. That is where the checks at the end look first.
    const std::string work = folder.path() + "/work";
    std::filesystem::create_directories(work);
    const std::vector<std::string> selection = {work + "/Cool $(touch pwned).app", work + "/it's 100%f `touch pwned2`.app",
                                                work + "/Plain.app"};
    ASSERT_EQ(runShell(thunarExpanded(command, selection), work), 0);
    // Three arguments in selection order and nothing else: each path arrived whole, with its
    // quote, "%f" and backticks unchanged.
    EXPECT_EQ(readFile(folder.path() + "/args", 1 << 16).valueOr(""), selection[0] + "|" + selection[1] + "|" + selection[2] + "|");
    for (const char* planted : {"pwned", "pwned2", "pwned-install"}) {
        EXPECT_FALSE(std::filesystem::exists(work + "/" + planted)) << planted;
        EXPECT_FALSE(std::filesystem::exists(tools + "/" + planted)) << planted;
    }
}

}  // namespace
}  // namespace corvanta
