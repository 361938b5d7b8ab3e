/*
 * Checks the helper's process function and its argument parsing without the installed program. The
 * first test opens a socket, forks a child that takes it over the way a socket-activated service
 * would, asks it for its version and waits for it to end idle. The test program serves as its own
 * trusted client. The second test feeds argument lists to the parser.
 */
#include "helper/HelperProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xpc/PeerTrust.h"
#include "platform/xpc/XpcCall.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// readlink adds no terminating zero, so its length bounds the string; failure gives an empty one.
std::string ownExecutable() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

TEST(HelperProcess, ServesTheHandedOverSocketThenEndsWithStatusZeroWhenIdle) {
    if (::geteuid() != 0) GTEST_SKIP() << "the helper refuses to start without root";
    const std::string trusted = ownExecutable();
    if (!isRootControlledPath(trusted, PathKind::regularFile))
        GTEST_SKIP() << "the test executable lies where others could change it: " << trusted;
    TemporaryFolder folder;
    const std::string socketPath = folder.path() + "/helper.sock";
    auto listening = listenOnUnixSocket(socketPath, 0666);
    ASSERT_TRUE(listening);
    const pid_t helper = ::fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
        // Descriptor 3 is where socket activation passes the first socket.
        if (::dup2(listening.value().get(), 3) != 3) ::_exit(90);
        // Taken after the fork, because LISTEN_PID must name the child itself.
        const std::string self = std::to_string(::getpid());
        const auto environment = [&](const char* name) -> const char* {
            if (std::string(name) == "LISTEN_PID") return self.c_str();
            if (std::string(name) == "LISTEN_FDS") return "1";
            return nullptr;
        };
        ::_exit(runHelperProcess({trusted, environment, 1s}));
    }
    // The child keeps its own copy, so the socket goes on listening.
    listening.value().reset();
    // A client running the trusted executable is served; nobody comes afterwards, so it ends.
    const auto version = callXpcService(socketPath, {"helperVersionWithReply:", {}, false},
                                        std::chrono::steady_clock::now() + 30s);
    EXPECT_EQ(version.valueOr("no answer"), "4");
    int status = 0;
    while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(HelperProcess, TheTrustedClientIsNamedByItsOptionAlone) {
    // The option counts only with exactly one value: both a missing path and a second one give an
    // empty result.
    const struct {
        std::vector<const char*> argv;
        std::string expected;
    } cases[] = {
        {{"helper", "--trusted-client", "/usr/lib/corvanta/Corvanta.app/Contents/MacOS/Corvanta"},
         "/usr/lib/corvanta/Corvanta.app/Contents/MacOS/Corvanta"},
        {{"helper"}, ""},
        {{"helper", "--trusted-client"}, ""},
        {{"helper", "--client", "/x"}, ""},
        {{"helper", "--trusted-client", "/x", "/y"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trustedClientArgument(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
}

}  // namespace
}  // namespace corvanta
