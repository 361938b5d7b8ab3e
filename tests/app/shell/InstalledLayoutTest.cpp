#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/services/BundledPrograms.h"
#include "kit/common/CommandRunner.h"
#include "platform/foundation/ApplicationLocation.h"
#include "platform/foundation/FileIO.h"
#include "platform/xpc/PeerTrust.h"
#include "platform/xpc/UnixSocket.h"
#include "platform/xpc/XpcCall.h"
#include "shared/Identifiers.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// The installed helper, started the way systemd starts it: its listening socket as descriptor 3,
// the client named in its arguments. It runs in a private mount namespace where this test's own
// executable is bind-mounted over the installed application, so this process counts as that
// application. Stopped when dropped.
class InstalledHelper {
public:
    InstalledHelper(const std::string& helper, const std::string& client, const std::string& socketPath) {
        auto listening = listenOnUnixSocket(socketPath, 0666);
        if (!listening) return;
        const std::string self = ApplicationLocation::executablePath();
        const std::string script =
            "/bin/mount --bind \"$1\" \"$2\" || exit 125\nexport LISTEN_PID=$$ LISTEN_FDS=1\nexec \"$3\" " +
            std::string(cvHelperTrustedClientOption) + " \"$2\"";
        const char* const argv[] = {"/usr/bin/unshare", "-m", "/bin/sh", "-c", script.c_str(), "sh",
                                    self.c_str(),       client.c_str(), helper.c_str(), nullptr};
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::dup2(listening.value().get(), 3) != 3) ::_exit(126);
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ~InstalledHelper() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // The exit status when the helper (or the namespace around it) already ended.
    std::optional<int> ended() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

std::string lineStarting(const std::string& text, const std::string& key) {
    const auto at = text.find("\n" + key);
    if (at == std::string::npos) return {};
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(InstalledLayoutTest, AnInstallUnderAnyPrefixFindsItselfThere) {
    const char* build = std::getenv("CORVANTA_TEST_BINARY_DIR");
    ASSERT_NE(build, nullptr);
    TemporaryFolder prefix;
    const CommandResult installed = CommandRunner().runWithStatus(
        "/usr/bin/env", {"-u", "DESTDIR", CORVANTA_CMAKE_COMMAND, "--install", build, "--prefix", prefix.path()});
    ASSERT_EQ(installed.status, 0) << installed.output;

    const std::string executable =
        prefix.path() + "/" + CORVANTA_INSTALL_LIBDIR + "/corvanta/Corvanta.app/Contents/MacOS/Corvanta";
    const std::string desktop =
        readFile(prefix.path() + "/" + CORVANTA_INSTALL_DATADIR + "/applications/com.dwo.corvanta.desktop", 1 << 16)
            .valueOr("");
    EXPECT_EQ(lineStarting(desktop, "Exec="), "Exec=\"" + executable + "\" %U");
    EXPECT_EQ(lineStarting(desktop, "TryExec="), "TryExec=" + executable);
    EXPECT_EQ(::access(executable.c_str(), X_OK), 0);
    const std::string pluginKit = BundledPrograms::pluginKit(executable);
    EXPECT_EQ(pluginKit.rfind(prefix.path() + "/", 0), 0U) << pluginKit;
    EXPECT_EQ(::access(pluginKit.c_str(), X_OK), 0) << pluginKit;

    if (::geteuid() != 0) GTEST_SKIP() << "the helper runs only as root";
    if (!isRootControlledPath(ApplicationLocation::executablePath(), PathKind::regularFile))
        GTEST_SKIP() << "the test executable is not root's, so it cannot stand in for the installed application";
    TemporaryFolder sockets;
    const std::string socketPath = sockets.path() + "/helper.sock";
    InstalledHelper helper(
        prefix.path() + "/" + CORVANTA_INSTALL_LIBDIR + "/corvanta/Corvanta.app/Contents/Library/LaunchServices/" +
            std::string(cvHelperIdentifier),
        executable, socketPath);
    const auto version = callXpcService(socketPath, {"helperVersionWithReply:", {}, false},
                                        std::chrono::steady_clock::now() + 30s);
    if (!version.ok() && helper.ended() == 125) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(version.valueOr("no answer"), cvHelperVersion);
}

}  // namespace
}  // namespace corvanta
