/*
 * Tests the search for xdg-open on PATH and the opening of a URL through it. Small shell scripts
 * stand in for xdg-open in a temporary folder, and PATH is pointed at that folder for each case.
 * The scripts end normally, fail, die by a signal or keep running, and what they write to files
 * beside themselves shows what they were given and whether they still live.
 */
#include "platform/workspace/URLOpener.h"

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(URLOpenerTest, FindsTheFirstExecutableOnAbsoluteSearchFoldersOnly) {
    TemporaryFolder folder;
    for (const char* name : {"plain", "runnable", "later", "folder"}) std::filesystem::create_directories(folder.path() + "/" + name);
    std::ofstream(folder.path() + "/plain/xdg-open") << "not executable";
    std::ofstream(folder.path() + "/runnable/xdg-open") << "#!/bin/sh\n";
    std::ofstream(folder.path() + "/later/xdg-open") << "#!/bin/sh\n";
    ::chmod((folder.path() + "/runnable/xdg-open").c_str(), 0755);
    ::chmod((folder.path() + "/later/xdg-open").c_str(), 0755);
    std::filesystem::create_directories(folder.path() + "/folder/xdg-open");
    // With the current folder holding a runnable xdg-open, an empty entry or "." in the path would
    // find that one if it were honoured.
    std::filesystem::current_path(folder.path() + "/later");

    // The entries before "runnable" each fail in their own way: a relative folder, a file without
    // execute permission, a directory of that name, and an empty entry. "later" comes too late.
    const std::string path = "relative:" + folder.path() + "/plain:" + folder.path() + "/folder::" + folder.path() +
                             "/runnable:" + folder.path() + "/later";
    EXPECT_EQ(findProgramOnPath("xdg-open", path), folder.path() + "/runnable/xdg-open");
    EXPECT_EQ(findProgramOnPath("xdg-open", ".:" + folder.path() + "/plain"), std::nullopt);
    // The path would lead to an executable file, but a name containing a slash is refused.
    EXPECT_EQ(findProgramOnPath("../later/xdg-open", folder.path() + "/runnable"), std::nullopt);
    // The current folder belongs to the whole process, so it must leave the temporary folder
    // before that is deleted.
    std::filesystem::current_path("/");
}

// PATH names only the given folder while it lives.
class SearchPathOverride {
public:
    explicit SearchPathOverride(const std::string& folder) {
        // The value is copied before setenv replaces it. An unset PATH leaves saved_ empty, which
        // makes the destructor unset it again instead of setting it to an empty string.
        if (const char* old = std::getenv("PATH")) saved_ = old;
        ::setenv("PATH", folder.c_str(), 1);
    }
    ~SearchPathOverride() {
        if (saved_) ::setenv("PATH", saved_->c_str(), 1);
        else ::unsetenv("PATH");
    }

private:
    std::optional<std::string> saved_;
};

TEST(URLOpenerTest, WaitingForTheOpenerReportsHowItEnded) {
    using namespace std::chrono_literals;
    const std::string url = "corvanta://uninstall?path=/Applications/A%20B.app";
    struct Case {
        const char* name;
        std::optional<std::string> opener;  // the xdg-open script; none when there is no xdg-open
        Result<Done, std::string> expected;
    };
    const std::vector<Case> cases = {
        {"handed over", "printf '%s' \"$1\" > \"${0%/*}/opened\"", Done{}},
        {"no handler", "exit 4", fail(std::string("xdg-open ended with status 4."))},
        {"killed", "kill -9 $$", fail(std::string("xdg-open ended by signal 9."))},
        {"still running the handler", "echo $$ > \"${0%/*}/running\"; exec /bin/sleep 60", Done{}},
        {"missing", std::nullopt, fail(std::string("xdg-open was not found."))},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        if (testCase.opener) {
            std::ofstream(folder.path() + "/xdg-open") << "#!/bin/sh\n" << *testCase.opener << "\n";
            ::chmod((folder.path() + "/xdg-open").c_str(), 0755);
        }
        // Declared after folder, so PATH is restored before the folder goes away.
        SearchPathOverride searchPath(folder.path());
        EXPECT_EQ(openURLWithDesktopWaiting(url, 500ms), testCase.expected);
        // Testing expected first matters: the "missing" case has no opener to dereference, and its
        // failed result stops the condition here.
        if (testCase.expected && testCase.opener->find("opened") != std::string::npos) {
            EXPECT_EQ(readFile(folder.path() + "/opened", 4096).valueOr(""), url);
        }
        if (testCase.opener && testCase.opener->find("running") != std::string::npos) {
            // On a loaded machine the opener may have got no further than starting by the deadline.
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            std::string running;
            // The file can exist while still empty, between the shell's opening it and writing to
            // it, so the loop waits for content.
            while (running.empty() && std::chrono::steady_clock::now() < deadline) {
                running = readFile(folder.path() + "/running", 64).valueOr("");
                if (running.empty()) std::this_thread::sleep_for(10ms);
            }
            const pid_t opener = std::atoi(running.c_str());
            // An empty or unreadable number gives 0, and kill with 0 would signal the test's own
            // process group.
            ASSERT_GT(opener, 0);
            EXPECT_EQ(::kill(opener, SIGKILL), 0) << "left running past the deadline";
        }
    }
}

}  // namespace
}  // namespace corvanta
