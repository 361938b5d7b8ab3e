#include "app/services/SingleInstance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "platform/xpc/Frame.h"
#include "platform/xpc/UnixSocket.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/kit/ServeEvents.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

Deadline in(std::chrono::milliseconds wait) { return std::chrono::steady_clock::now() + wait; }

class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() { ::chmod(folder_.path().c_str(), 0700); }

    Result<SingleInstance::Claim, Errno> claim(const std::vector<std::string>& requests,
                                               std::chrono::milliseconds wait = 10s) {
        return SingleInstance::claim(folder_.path(), requests, in(wait));
    }

    std::unique_ptr<InstanceListener> listenWith(SingleInstance::Listening listening) {
        return std::make_unique<InstanceListener>(
            std::move(listening), SingleInstance::socketPath(folder_.path()),
            [this](const std::vector<std::string>& requests) { received_.push_back(requests); });
    }

    std::unique_ptr<InstanceListener> listen() {
        auto claimed = claim({});
        EXPECT_TRUE(claimed.ok());
        auto* listening = std::get_if<SingleInstance::Listening>(&claimed.value());
        EXPECT_NE(listening, nullptr);
        return listenWith(std::move(*listening));
    }

    std::vector<std::string> allReceived() const {
        std::vector<std::string> all;
        for (const auto& message : received_) all.insert(all.end(), message.begin(), message.end());
        return all;
    }

    TemporaryFolder folder_;
    std::vector<std::vector<std::string>> received_;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsRequestsToTheFirst) {
    auto listener = listen();
    const std::vector<std::string> requests{"corvanta://uninstall?path=/Applications/Foo%20Bar.app", "/tmp/Ünï.app"};
    // Another process in life: the launch waits for the listener's acknowledgement.
    auto claimed = std::async(std::launch::async, [&] { return claim(requests); });
    ASSERT_TRUE(serveUntil([&] { return claimed.wait_for(0s) == std::future_status::ready; }, 10000));
    const auto handedOff = claimed.get();
    ASSERT_TRUE(handedOff.ok());
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOff>(handedOff.value()));
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0], requests);

    // Ending removes the socket and frees the lock for the next launch.
    listener.reset();
    EXPECT_NE(::access(SingleInstance::socketPath(folder_.path()).c_str(), F_OK), 0);
    auto next = claim({"/C.app"});
    ASSERT_TRUE(next.ok());
    EXPECT_TRUE(std::holds_alternative<SingleInstance::Listening>(next.value()));
}

TEST_F(SingleInstanceTest, ManyRequestsArriveAllAndInOrder) {
    auto listener = listen();
    std::vector<std::string> requests;
    for (int index = 0; index < 200; ++index) requests.push_back("/Applications/App " + std::to_string(index) + ".app");
    // Large ones too, so that the byte cap splits as well as the count.
    requests.push_back("/" + std::string(700 * 1024, 'a') + ".app");
    requests.push_back("/" + std::string(700 * 1024, 'b') + ".app");

    // Another process in life: the listener reads while the launch writes.
    auto claimed = std::async(std::launch::async, [&] { return claim(requests).ok(); });

    ASSERT_TRUE(serveUntil([&] { return claimed.wait_for(0s) == std::future_status::ready; }, 10000));
    EXPECT_TRUE(claimed.get());
    EXPECT_EQ(allReceived(), requests);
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

    auto claimed = std::async(std::launch::async, [&] { return claim({"/B.app"}).ok(); });
    ASSERT_TRUE(serveUntil([&] { return !received_.empty(); }, 5000));
    EXPECT_TRUE(claimed.get());
    EXPECT_EQ(received_[0], std::vector<std::string>{"/B.app"});
    EXPECT_TRUE(stillOpen());

    EXPECT_TRUE(serveUntil([&] { return !stillOpen(); }, 5000));
}

TEST_F(SingleInstanceTest, AStaleSocketLeftBehindIsTakenOver) {
    {
        auto stale = listenOnUnixSocket(SingleInstance::socketPath(folder_.path()), 0600);
        ASSERT_TRUE(stale.ok());
    }
    auto claimed = claim({"x"});
    ASSERT_TRUE(claimed.ok());
    EXPECT_TRUE(std::holds_alternative<SingleInstance::Listening>(claimed.value()));
}

// The lock, not the socket, says who the instance is: a launch never takes over from a live
// holder, however it answers, and takes over at once when the holder is gone.
TEST_F(SingleInstanceTest, ALaunchNeverReplacesALiveInstanceAndReplacesAKilledOne) {
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // An instance that holds the lock and listens, but never answers.
        auto claimed = claim({});
        if (!claimed || !std::holds_alternative<SingleInstance::Listening>(claimed.value())) ::_exit(2);
        (void)!::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    auto hung = claim({"/A.app"}, 300ms);
    ASSERT_FALSE(hung.ok());
    EXPECT_EQ(hung.error().code, ETIMEDOUT);

    // Holding the lock before listening, as a starting instance does: the launch waits for it.
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    auto lock = FileLock::tryAcquire(SingleInstance::lockPath(folder_.path()));
    ASSERT_TRUE(lock.ok());
    auto launch = std::async(std::launch::async, [&] { return claim({"/B.app"}); });
    const std::string path = SingleInstance::socketPath(folder_.path());
    ::unlink(path.c_str());
    auto socket = listenOnUnixSocket(path, 0600);
    ASSERT_TRUE(socket.ok());
    auto listener = listenWith(SingleInstance::Listening{std::move(lock.value()), std::move(socket.value())});
    ASSERT_TRUE(serveUntil([&] { return launch.wait_for(0s) == std::future_status::ready; }, 10000));
    const auto handedOff = launch.get();
    ASSERT_TRUE(handedOff.ok());
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOff>(handedOff.value()));
    EXPECT_EQ(allReceived(), std::vector<std::string>{"/B.app"});
}

// Same-user processes that connect and say nothing, forty of them coming and going, while
// launches hand off one after another: every launch is taken, and the held connections stay
// within the cap.
TEST_F(SingleInstanceTest, IdleConnectionsComingAndGoingKeepNoLaunchOut) {
    auto listener = listen();
    const std::string path = SingleInstance::socketPath(folder_.path());
    std::atomic<bool> stop{false};
    std::atomic<int> idleConnections{0};
    auto cycling = std::async(std::launch::async, [&] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> holdMs(0, 3000);
        struct Idle {
            UniqueFd fd;
            std::chrono::steady_clock::time_point until;
        };
        std::vector<Idle> idle(40);
        while (!stop) {
            for (auto& each : idle) {
                if (each.fd && std::chrono::steady_clock::now() < each.until) continue;
                each.fd.reset();
                auto connection = connectUnixSocket(path, in(200ms));
                if (connection) {
                    each.fd = std::move(connection.value());
                    ++idleConnections;
                }
                each.until = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs(random));
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    // Declared after the cycling, so that it stops the cycling on every way out of the test.
    struct StopOnExit {
        std::atomic<bool>& stop;
        ~StopOnExit() { stop = true; }
    } stopOnExit{stop};
    ASSERT_TRUE(serveUntil([&] { return idleConnections >= 40; }, 10000));

    std::vector<std::string> expected;
    for (int index = 0; index < 8; ++index) expected.push_back("/Applications/App" + std::to_string(index) + ".app");
    auto launches = std::async(std::launch::async, [&] {
        int handedOff = 0;
        int cycled = 40;
        for (const auto& request : expected) {
            // Each launch comes after some fifteen idle connections more have come.
            cycled += 15;
            const auto giveUp = std::chrono::steady_clock::now() + 10s;
            while (idleConnections < cycled && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(5ms);
            auto claimed = claim({request}, SingleInstance::handOffWait);
            handedOff += claimed.ok() && std::holds_alternative<SingleInstance::HandedOff>(claimed.value());
        }
        return handedOff;
    });
    std::size_t mostHeld = 0;
    const bool finished = serveUntil([&] {
        mostHeld = std::max(mostHeld, listener->heldClients());
        return launches.wait_for(0s) == std::future_status::ready;
    }, 120000);
    stop = true;
    cycling.get();
    ASSERT_TRUE(finished);
    EXPECT_EQ(launches.get(), 8);
    EXPECT_EQ(allReceived(), expected);
    EXPECT_LE(mostHeld, InstanceListener::maxClients);
    EXPECT_GE(idleConnections, 40 + 8 * 15) << "the idle connections did not cycle";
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

// The folder under a root of its own: run/ for $XDG_RUNTIME_DIR, tmp/ (sticky, open to all) for
// the system's temporary folder, cache/ for $XDG_CACHE_HOME and home/.
TEST(SingleInstanceFolderTest, TheFolderIsTheUsersOwnAndClosedToOthers) {
    namespace fs = std::filesystem;
    const uid_t uid = ::getuid();
    const std::string shared = "tmp/corvanta-" + std::to_string(uid);
    const auto makeFolder = [](const std::string& path, mode_t mode) {
        fs::create_directories(path);
        ::chmod(path.c_str(), mode);
    };
    const auto giveAway = [](const std::string& path) { return ::chown(path.c_str(), 65534, 65534) == 0; };
    const std::string deep = std::string("run/") + std::string(100, 'd');
    const struct {
        const char* name;
        bool needsRoot;
        std::function<bool(const std::string&)> prepare;  // false: the case cannot be set up
        std::string runtime;  // relative to the root; empty when unset
        bool withCache;
        std::string expected;  // relative to the root; empty when it must fail
        int error;
    } cases[] = {
        {"the runtime folder, closed to others", false, [&](const std::string& root) {
             makeFolder(root + "/run", 0700);
             return true;
         }, "run", true, "run", 0},
        {"the runtime folder, readable by others", false, [&](const std::string& root) {
             makeFolder(root + "/run", 0755);
             return true;
         }, "run", true, "run", 0},
        {"the runtime folder writable by others", false, [&](const std::string& root) {
             makeFolder(root + "/run", 0777);
             return true;
         }, "run", true, shared, 0},
        {"the runtime folder a link to a private folder", false, [&](const std::string& root) {
             makeFolder(root + "/private", 0700);
             fs::create_directory_symlink(root + "/private", root + "/run");
             return true;
         }, "run", true, shared, 0},
        {"the runtime folder of another user", true, [&](const std::string& root) {
             makeFolder(root + "/run", 0700);
             return giveAway(root + "/run");
         }, "run", true, shared, 0},
        {"no runtime folder: the temporary one, made", false, [](const std::string&) { return true; }, "", true, shared,
         0},
        {"the temporary one made by another user", true, [&](const std::string& root) {
             makeFolder(root + "/" + shared, 0777);
             return giveAway(root + "/" + shared);
         }, "", true, "cache/corvanta", 0},
        {"the temporary one of another user, closed", true, [&](const std::string& root) {
             makeFolder(root + "/" + shared, 0700);
             return giveAway(root + "/" + shared);
         }, "", true, "cache/corvanta", 0},
        {"the temporary one ours but open", false, [&](const std::string& root) {
             makeFolder(root + "/" + shared, 0755);
             return true;
         }, "", true, "cache/corvanta", 0},
        {"the temporary one a link to a folder of ours", false, [&](const std::string& root) {
             makeFolder(root + "/private", 0700);
             fs::create_directory_symlink(root + "/private", root + "/" + shared);
             return true;
         }, "", true, "cache/corvanta", 0},
        {"the temporary one a file, no cache folder set", false, [&](const std::string& root) {
             std::ofstream(root + "/" + shared) << "x";
             return true;
         }, "", false, "home/.cache/corvanta", 0},
        {"the cache folder's one of another user", true, [&](const std::string& root) {
             makeFolder(root + "/" + shared, 0755);
             makeFolder(root + "/cache/corvanta", 0700);
             return giveAway(root + "/cache/corvanta");
         }, "", true, "", EPERM},
        {"a runtime folder too deep for a socket address", false, [&](const std::string& root) {
             makeFolder(root + "/" + deep, 0700);
             return true;
         }, deep, true, "", ENAMETOOLONG},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.needsRoot && uid != 0) continue;
        TemporaryFolder root;
        makeFolder(root.path() + "/tmp", 01777);
        makeFolder(root.path() + "/home", 0700);
        ASSERT_TRUE(each.prepare(root.path()));
        const SingleInstance::Places places{
            each.runtime.empty() ? std::nullopt : std::optional(root.path() + "/" + each.runtime),
            each.withCache ? std::optional(root.path() + "/cache") : std::nullopt, root.path() + "/home",
            root.path() + "/tmp", uid};
        const auto folder = SingleInstance::socketFolder(places);
        if (each.expected.empty()) {
            ASSERT_FALSE(folder.ok());
            EXPECT_EQ(folder.error().error.code, each.error);
            EXPECT_NE(SingleInstance::describe(folder.error()).find(folder.error().path), std::string::npos);
            continue;
        }
        ASSERT_TRUE(folder.ok()) << SingleInstance::describe(folder.error());
        EXPECT_EQ(folder.value(), root.path() + "/" + each.expected);
        struct stat info {};
        ASSERT_EQ(::lstat(folder.value().c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, uid);
        EXPECT_EQ(info.st_mode & S_IWOTH, 0u);
    }
}

}  // namespace
}  // namespace corvanta
