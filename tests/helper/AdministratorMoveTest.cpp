// The administrator mover of the application, run in the private root: its command runs as root
// while the user's own processes may change the user's Trash.
#include <unistd.h>

#include <gtest/gtest.h>

#include "kit/removal/ElevatedTrashMover.h"
#include "kit/removal/HelperTrashFolder.h"
#include "testing/ChildProcess.h"
#include "tests/helper/PrivateRoot.h"
#include "tests/helper/RootFixtures.h"

namespace corvanta {
namespace {

const std::string trash = std::string(tester.home) + "/.Trash";

// The administrator prompt: the command runs once as root, after `whileThePromptIsUp`.
class RacedPrompt final : public PrivilegedShellRunning {
public:
    explicit RacedPrompt(std::function<void()> whileThePromptIsUp) : whileThePromptIsUp_(std::move(whileThePromptIsUp)) {}

    Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string& command) override {
        whileThePromptIsUp_();
        const int status = runInChild([&] {
            if (::setresgid(0, 0, 0) != 0 || ::setresuid(0, 0, 0) != 0) return 90;
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            return 91;
        });
        if (status == 0) return Done{};
        return fail(PrivilegedRemovalError::executionFailed("status " + std::to_string(status)));
    }

private:
    std::function<void()> whileThePromptIsUp_;
};

TEST(AdministratorMove, ALinkPutAtTheChosenTrashNameNeitherRedirectsTheMoveNorPassesForIt) {
    const auto run = runInPrivateRoot([] {
        makeBundle("/Applications/Example.app", 0);
        makeFolderOwned(trash, tester.uid, 0700);
        const std::string outcome = runAs(0, 0, [] {
            // The application runs as the user; the prompt's command is the only thing run as root.
            if (::setegid(tester.gid) != 0 || ::seteuid(tester.uid) != 0) return std::string("cannot become the user");
            RacedPrompt prompt([] { ::symlink("/etc", (trash + "/Example.app").c_str()); });
            const ElevatedTrashMover mover{.runner = prompt, .trashDirectory = FileURL::directory(trash)};
            const auto operations = mover.moveToTrash({FileURL::directory("/Applications/Example.app")});
            if (operations.size() != 1) return std::string("not one operation");
            return operations[0].succeeded ? "moved to " + operations[0].trashedURL->path
                                           : "failed: " + operations[0].errorDescription.value_or("");
        });
        return std::vector<std::string>{outcome, "moved into /etc: " + std::to_string(exists("/etc/Example.app")),
                                        "still in /Applications: " + std::to_string(exists("/Applications/Example.app")),
                                        "owner of /etc: " + std::to_string(ownerOf("/etc"))};
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    EXPECT_EQ(run.lines, (std::vector<std::string>{"failed: " + std::string(ElevatedTrashMover::incompleteSentence),
                                                   "moved into /etc: 0", "still in /Applications: 1",
                                                   "owner of /etc: 0"}));
}

TEST(HelperTrashFolder, IsTheRecordedHomesTrashWhenNoLinkLeadsThere) {
    const auto run = runInPrivateRoot([] {
        std::vector<std::string> lines;
        const auto note = [&](uid_t uid) { lines.push_back(helperTrashFolder(uid).value_or("none")); };
        note(tester.uid);
        note(homeless.uid);
        note(unknownUID);
        ::rename(drifter.home, (std::string(drifter.home) + "-away").c_str());
        ::symlink("/var/root", drifter.home);
        note(drifter.uid);
        return lines;
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    EXPECT_EQ(run.lines, (std::vector<std::string>{"/Users/tester/.Trash", "none", "none", "none"}));
}

}  // namespace
}  // namespace corvanta
