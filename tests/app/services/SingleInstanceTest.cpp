#include "app/services/SingleInstance.h"

#include <sys/socket.h>
#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <future>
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
    SingleInstanceTest() { ::chmod(folder_.path().c_str(), 0700); }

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

TEST_F(SingleInstanceTest, ManyRequestsArriveAllAndInOrder) {
    auto listener = listen();
    std::vector<std::string> requests;
    for (int index = 0; index < 200; ++index) requests.push_back("/Applications/App " + std::to_string(index) + ".app");
    // Large ones too, so that the byte cap splits as well as the count.
    requests.push_back("/" + std::string(700 * 1024, 'a') + ".app");
    requests.push_back("/" + std::string(700 * 1024, 'b') + ".app");

    // Another process in life: the listener reads while the launch writes.
    auto claimed = std::async(std::launch::async, [&] { return SingleInstance::claim(folder_.path(), requests).ok(); });

    std::vector<std::string> all;
    ASSERT_TRUE(serveUntil([&] {
        all.clear();
        for (const auto& message : received_) all.insert(all.end(), message.begin(), message.end());
        return all.size() == requests.size();
    }, 5000));
    EXPECT_EQ(all, requests);
    EXPECT_TRUE(claimed.get());
}

TEST_F(SingleInstanceTest, RequestsAreSplitIntoMessagesWithinTheCaps) {
    const std::string large = "/" + std::string(600 * 1024, 'x') + ".app";
    const struct {
        const char* name;
        std::vector<std::string> requests;
        std::size_t messages;
    } cases[] = {
        {"none: one empty message", {}, 1},
        {"exactly the count cap", std::vector<std::string>(SingleInstance::maxRequests, "/A.app"), 1},
        {"one over the count cap", std::vector<std::string>(SingleInstance::maxRequests + 1, "/A.app"), 2},
        {"two that pass the byte cap together", {large, large}, 2},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto messages = SingleInstance::messages(each.requests);
        ASSERT_TRUE(messages.has_value());
        EXPECT_EQ(messages->size(), each.messages);
        std::vector<std::string> decoded;
        for (const auto& message : *messages) {
            EXPECT_LE(message.size(), maxFrameBytes);
            const auto requests = SingleInstance::decode(message);
            ASSERT_TRUE(requests.has_value());
            decoded.insert(decoded.end(), requests->begin(), requests->end());
        }
        EXPECT_EQ(decoded, each.requests);
    }
    EXPECT_FALSE(SingleInstance::messages({"/A.app", std::string(maxFrameBytes, 'a')}).has_value());
}

TEST_F(SingleInstanceTest, ASilentClientHoldsNothingUpAndIsClosedSoon) {
    auto listener = listen();
    auto silent = connectUnixSocket(SingleInstance::socketPath(folder_.path()), std::chrono::steady_clock::now() + 2s);
    ASSERT_TRUE(silent.ok());
    const int fd = silent.value().get();
    const auto stillOpen = [fd] {
        char byte = 0;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    };

    auto claimed = SingleInstance::claim(folder_.path(), {"/B.app"});
    ASSERT_TRUE(claimed.ok());
    ASSERT_TRUE(serveUntil([&] { return !received_.empty(); }, 5000));
    EXPECT_EQ(received_[0], std::vector<std::string>{"/B.app"});
    EXPECT_TRUE(stillOpen());

    EXPECT_TRUE(serveUntil([&] { return !stillOpen(); }, 5000));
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
    ASSERT_TRUE(serveUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 5000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    QCoreApplication::processEvents();
    EXPECT_TRUE(received_.empty());
}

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
