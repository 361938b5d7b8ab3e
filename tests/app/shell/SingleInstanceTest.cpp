/*
 * Checks that one process owns the application's socket and that later launches pass their
 * requests to it. claim() gives either Listening, with a socket for an InstanceListener to serve,
 * or HandedOff, once another instance has the requests. The listener works from the Qt event loop,
 * so the tests turn that loop before they look at received_. The rest covers the message format,
 * the peer's user and the folder that holds the socket.
 */
#include "app/shell/SingleInstance.h"

#include <sys/socket.h>
#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include "platform/xpc/Frame.h"
#include "platform/xpc/UnixSocket.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/kit/ServeEvents.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

class SingleInstanceTest : public ::testing::Test {
protected:
    // socketFolder() takes XDG_RUNTIME_DIR only when the folder is private like this, as the last
    // test shows.
    SingleInstanceTest() { ::chmod(folder_.path().c_str(), 0700); }

    // Claims with no requests, as a first launch, and moves the socket out of the claim into the
    // listener. The callback captures the fixture, so the listener must go before it does.
    std::unique_ptr<InstanceListener> listen() {
        auto claimed = SingleInstance::claim(folder_.path(), {});
        EXPECT_TRUE(claimed.ok());
        auto* listening = std::get_if<SingleInstance::Listening>(&claimed.value());
        EXPECT_NE(listening, nullptr);
        return std::make_unique<InstanceListener>(
            std::move(listening->socket), SingleInstance::socketPath(folder_.path()),
            [this](const std::vector<std::string>& requests) { received_.push_back(requests); });
    }

    TemporaryFolder folder_;
    std::vector<std::vector<std::string>> received_;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsRequestsToTheFirst) {
    auto listener = listen();
    const std::vector<std::string> requests{"corvanta://uninstall?path=/Applications/Foo%20Bar.app", "/tmp/Ünï.app"};
    auto claimed = SingleInstance::claim(folder_.path(), requests);
    ASSERT_TRUE(claimed.ok());
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOff>(claimed.value()));
    ASSERT_TRUE(serveUntil([&] { return !received_.empty(); }, 5000));
    EXPECT_EQ(received_[0], requests);

    listener.reset();
    EXPECT_NE(::access(SingleInstance::socketPath(folder_.path()).c_str(), F_OK), 0);
}

TEST_F(SingleInstanceTest, AStaleSocketLeftBehindIsTakenOver) {
    {
        auto stale = listenOnUnixSocket(SingleInstance::socketPath(folder_.path()), 0600);
        ASSERT_TRUE(stale.ok());
    }
    auto claimed = SingleInstance::claim(folder_.path(), {"x"});
    ASSERT_TRUE(claimed.ok());
    EXPECT_TRUE(std::holds_alternative<SingleInstance::Listening>(claimed.value()));
}

TEST_F(SingleInstanceTest, APeerOfAnotherUserIsClosedUnread) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    auto listener = listen();
    // Reachable for the other user only so that the peer check itself is what refuses it.
    ::chmod(folder_.path().c_str(), 0755);
    ::chmod(SingleInstance::socketPath(folder_.path()).c_str(), 0666);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since a process that has given up root can no longer change it.
        // Exit codes 2, 3 and 4 tell a failed user switch, a failed connection and an unexpected
        // reply apart.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        auto connection = connectUnixSocket(SingleInstance::socketPath(folder_.path()),
                                            std::chrono::steady_clock::now() + 2s);
        if (!connection) ::_exit(3);
        // The listener may close before the frame is all written; only its closing matters here.
        (void)writeFrame(connection.value().get(), SingleInstance::encode({"corvanta://x?path=/A.app"}),
                         std::chrono::steady_clock::now() + 2s);
        char byte = 0;
        ::_exit(::recv(connection.value().get(), &byte, 1, 0) <= 0 ? 0 : 4);
    }
    int status = 0;
    // A blocking waitpid would stop the event loop that the listener needs to accept and close the
    // child's connection, so the child is polled between turns.
    ASSERT_TRUE(serveUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 5000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    QCoreApplication::processEvents();
    EXPECT_TRUE(received_.empty());
}

// An empty list is valid and differs from a refusal, which gives no value. Refused are an object,
// a number, a null, a text with an embedded NUL, a cut-off list, empty input and one entry over
// maxRequests.
TEST_F(SingleInstanceTest, MessagesOtherThanAShortListOfTextsAreDropped) {
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode({"a", "b"})), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SingleInstance::decode("[]"), std::vector<std::string>{});
    const std::string tooMany = SingleInstance::encode(std::vector<std::string>(SingleInstance::maxRequests + 1, "a"));
    for (const std::string& message :
         {std::string("{}"), std::string("[1]"), std::string("[\"a\", null]"), std::string("[\"a\\u0000b\"]"),
          std::string("[\"a\""), std::string(""), tooMany})
        EXPECT_FALSE(SingleInstance::decode(message).has_value()) << message;
}

TEST_F(SingleInstanceTest, TheSocketFolderIsPrivate) {
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder_.path());
    EXPECT_EQ(SingleInstance::socketFolder().valueOr(""), folder_.path());

    ::chmod(folder_.path().c_str(), 0755);
    const std::string expected = "/tmp/corvanta-" + std::to_string(::getuid());
    // Noted before the call so that a folder already there, perhaps in use by a running instance,
    // is left in place at the end.
    const bool existed = ::access(expected.c_str(), F_OK) == 0;
    const auto fallback = SingleInstance::socketFolder();
    ASSERT_TRUE(fallback.ok());
    EXPECT_EQ(fallback.value(), expected);
    struct stat info {};
    ASSERT_EQ(::lstat(expected.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    if (!existed) ::rmdir(expected.c_str());
}

}  // namespace
}  // namespace corvanta
