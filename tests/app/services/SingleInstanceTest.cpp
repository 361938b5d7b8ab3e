/*
 * Checks with real sockets, locks, folders and child processes that launches on one home end up
 * with one instance. SingleInstance::locate picks the socket folder and the instance folder; claim
 * then gives either Listening, whose lock and socket pass to an InstanceListener, or HandedOff
 * once the running instance has taken the requests. A claim blocks until it is answered, so
 * hand-off tests run it on another thread or in another process while the main thread serves
 * events and the fixture collects what arrives. The remaining tests cover the message format and
 * the rules for the record, the lock and the folders.
 */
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
#include "testing/ChildProcess.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/kit/ServeEvents.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// Turns a wait into the absolute deadline that claim and connectUnixSocket take. The time starts
// to run at this call.
Deadline in(std::chrono::milliseconds wait) { return std::chrono::steady_clock::now() + wait; }

// This home's location with a socket folder of its own, or none.
Result<SingleInstance::Location, SingleInstance::Failure> locate(const std::string& home,
                                                                 std::optional<std::string> runtime,
                                                                 const std::string& temporary = "/tmp") {
    // The second place, the cache folder, stays unset and the user is the one running the tests,
    // so the result varies only with the runtime folder, the home and the temporary folder.
    return SingleInstance::locate({std::move(runtime), std::nullopt, home, temporary, ::getuid()});
}

// Gives each test a home and a private socket folder of its own, so that locks, records and
// sockets of one test cannot meet those of another.
class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() {
        ::chmod(folder_.path().c_str(), 0700);
        auto located = locate(home_.path(), folder_.path());
        // A fatal assertion cannot be used in a constructor, so a failure is only recorded here
        // and location_ keeps its default value.
        EXPECT_TRUE(located.ok());
        if (located) location_ = located.value();
    }

    // Tests that expect a live holder to keep the launch out pass a short wait; the others get ten
    // seconds, so that a slow machine does not fail them.
    Result<SingleInstance::Claim, SingleInstance::Failure> claim(const std::vector<std::string>& requests,
                                                                 std::chrono::milliseconds wait = 10s) {
        return SingleInstance::claim(location_, requests, in(wait));
    }

    std::unique_ptr<InstanceListener> listenWith(SingleInstance::Listening listening) {
        // The callback adds to received_ without a lock, so the listener has to be served on the
        // thread that reads received_.
        return std::make_unique<InstanceListener>(
            std::move(listening), [this](const std::vector<std::string>& requests) { received_.push_back(requests); });
    }

    // Becomes the instance at the given location. It returns null after recording a failure,
    // because a fatal assertion cannot be used in a function that returns a value.
    std::unique_ptr<InstanceListener> listenAt(const SingleInstance::Location& location) {
        auto claimed = SingleInstance::claim(location, {}, in(10s));
        EXPECT_TRUE(claimed.ok());
        auto* listening = claimed ? std::get_if<SingleInstance::Listening>(&claimed.value()) : nullptr;
        EXPECT_NE(listening, nullptr);
        // The move hands the lock and the socket to the listener. From then on the listener's
        // lifetime decides how long the instance lasts.
        return listening ? listenWith(std::move(*listening)) : nullptr;
    }

    std::unique_ptr<InstanceListener> listen() { return listenAt(location_); }

    // A launch in another process, in life: the listener serves while the launch waits.
    Result<SingleInstance::Claim, SingleInstance::Failure> launch(const SingleInstance::Location& location,
                                                                  const std::vector<std::string>& requests) {
        // The launch uses the arguments by reference, which holds because get() below waits for it
        // before this function returns. Serving for 15 s outlasts the launch's own deadline of 10
        // s, so a launch that fails also has time to end.
        auto claimed = std::async(std::launch::async, [&] { return SingleInstance::claim(location, requests, in(10s)); });
        EXPECT_TRUE(serveUntil([&] { return claimed.wait_for(0s) == std::future_status::ready; }, 15000));
        return claimed.get();
    }

    // Joins the messages in order of arrival, for tests that care about the requests and not about
    // how they were split.
    std::vector<std::string> allReceived() const {
        std::vector<std::string> all;
        for (const auto& message : received_) all.insert(all.end(), message.begin(), message.end());
        return all;
    }

    TemporaryFolder home_;
    TemporaryFolder folder_;
    SingleInstance::Location location_;
    // One entry for each message, holding that message's requests.
    std::vector<std::vector<std::string>> received_;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsRequestsToTheFirst) {
    auto listener = listen();
    // One text has a percent escape and the other has letters outside ASCII. Both must arrive
    // exactly as given, neither decoded nor normalised.
    const std::vector<std::string> requests{"corvanta://uninstall?path=/Applications/Foo%20Bar.app", "/tmp/Ünï.app"};
    const auto handedOff = launch(location_, requests);
    ASSERT_TRUE(handedOff.ok());
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOff>(handedOff.value()));
    // Both requests travel in one message, so the callback runs once.
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0], requests);

    // Ending removes the socket and its record and frees the lock for the next launch.
    listener.reset();
    EXPECT_NE(::access(location_.socketPath.c_str(), F_OK), 0);
    EXPECT_NE(::access(SingleInstance::recordPath(location_.instanceFolder).c_str(), F_OK), 0);
    // This claim runs on the main thread with nobody serving. That works because the listener is
    // gone and there is no instance to wait for.
    auto next = claim({"/C.app"});
    ASSERT_TRUE(next.ok());
    EXPECT_TRUE(std::holds_alternative<SingleInstance::Listening>(next.value()));
}

TEST_F(SingleInstanceTest, ManyRequestsArriveAllAndInOrder) {
    auto listener = listen();
    std::vector<std::string> requests;
    // The numbers in the names make a lost, doubled or swapped request show up in the comparison.
    for (int index = 0; index < 200; ++index) requests.push_back("/Applications/App " + std::to_string(index) + ".app");
    // Large ones too, so that the byte cap splits as well as the count.
    requests.push_back("/" + std::string(700 * 1024, 'a') + ".app");
    // In the next test two texts of 600 KiB already need two messages, so these two of 700 KiB
    // cannot share one.
    requests.push_back("/" + std::string(700 * 1024, 'b') + ".app");

    // Another process in life: the listener reads while the launch writes.
    auto claimed = std::async(std::launch::async, [&] { return claim(requests).ok(); });

    ASSERT_TRUE(serveUntil([&] { return claimed.wait_for(0s) == std::future_status::ready; }, 10000));
    EXPECT_TRUE(claimed.get());
    EXPECT_EQ(allReceived(), requests);
}

TEST_F(SingleInstanceTest, RequestsAreSplitIntoMessagesWithinTheCaps) {
    const std::string large = "/" + std::string(600 * 1024, 'x') + ".app";
    // The counts follow from two limits: a message holds at most maxRequests texts and at most
    // maxFrameBytes bytes. Passing either one starts a new message.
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
        // Decoding the messages in turn must give back the exact list, so a request lost or
        // repeated where one message ends and the next begins would be seen.
        EXPECT_EQ(decoded, each.requests);
    }
    // A text of maxFrameBytes bytes does not fit once the quotes and brackets of the list are
    // added, and it cannot be split. The whole batch then gives no value, including the short
    // request beside it.
    EXPECT_FALSE(SingleInstance::messages({"/A.app", std::string(maxFrameBytes, 'a')}).has_value());
}

TEST_F(SingleInstanceTest, ASilentClientHoldsNothingUpAndIsClosedSoon) {
    auto listener = listen();
    // Connects before the launch does and sends nothing, so the listener already has an unfinished
    // client when the real request comes.
    auto silent = connectUnixSocket(location_.socketPath, std::chrono::steady_clock::now() + 2s);
    ASSERT_TRUE(silent.ok());
    const int fd = silent.value().get();
    // On an open, quiet connection recv fails with EAGAIN; once the listener has closed it, recv
    // returns 0. MSG_DONTWAIT keeps the check from blocking the thread that serves.
    const auto stillOpen = [fd] {
        char byte = 0;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    };

    auto claimed = std::async(std::launch::async, [&] { return claim({"/B.app"}).ok(); });
    ASSERT_TRUE(serveUntil([&] { return !received_.empty(); }, 5000));
    EXPECT_TRUE(claimed.get());
    EXPECT_EQ(received_[0], std::vector<std::string>{"/B.app"});
    // Checked straight after the hand-off: the request got through while the silent client was
    // still connected, not because it had been dropped first.
    EXPECT_TRUE(stillOpen());

    // The listener closes the silent client only while events are served, so the test goes on
    // serving until it sees the close.
    EXPECT_TRUE(serveUntil([&] { return !stillOpen(); }, 5000));
}

TEST_F(SingleInstanceTest, AStaleSocketLeftBehindIsTakenOver) {
    {
        // The descriptor closes at the end of this block but the file stays at the path: a socket
        // that nobody listens on and no lock that anyone holds.
        auto stale = listenOnUnixSocket(location_.socketPath, 0600);
        ASSERT_TRUE(stale.ok());
    }
    auto claimed = claim({"x"});
    ASSERT_TRUE(claimed.ok());
    EXPECT_TRUE(std::holds_alternative<SingleInstance::Listening>(claimed.value()));
}

// The lock, not the socket, says who the instance is: a launch never takes over from a live
// holder, however it answers, and takes over at once when the holder is gone.
TEST_F(SingleInstanceTest, ALaunchNeverReplacesALiveInstanceAndReplacesAKilledOne) {
    // The pipe tells the parent when the child holds the lock. Without it the parent might claim
    // first and become the instance itself.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // An instance that holds the lock and listens, but never answers.
        auto claimed = claim({});
        // _exit ends the child at once, so the copied test process does not run the exit work of
        // the test program a second time.
        if (!claimed || !std::holds_alternative<SingleInstance::Listening>(claimed.value())) ::_exit(2);
        (void)!::write(ready[1], "x", 1);
        // Keeps claimed alive, and with it the lock and the open socket, until the parent kills
        // the child.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end, so if the child exits early the read returns 0
    // and the assertion fails instead of blocking.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    auto hung = claim({"/A.app"}, 300ms);
    ASSERT_FALSE(hung.ok());
    // The child is alive and silent, so the launch must end with a time-out and not take its
    // place.
    EXPECT_EQ(hung.error().error.code, ETIMEDOUT);

    // Holding the lock before listening, as a starting instance does: the launch waits for it.
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child to be gone is what makes the next step dependable: the system releases
    // its lock when the process ends, and tryAcquire does not wait.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    auto lock = FileLock::tryAcquire(SingleInstance::lockPath(location_.instanceFolder));
    ASSERT_TRUE(lock.ok());
    // Starts while the lock is held but nothing listens yet, so the launch can neither take over
    // nor connect and has to keep trying.
    auto launch = std::async(std::launch::async, [&] { return claim({"/B.app"}); });
    // The killed child's socket file is still at this path, and bind refuses a path that exists,
    // so it is unlinked before the new socket is opened.
    const std::string& path = location_.socketPath;
    ::unlink(path.c_str());
    auto socket = listenOnUnixSocket(path, 0600);
    ASSERT_TRUE(socket.ok());
    // Built by hand from the parts a claim would deliver: lock, socket, socket path and record
    // path. No record is written here, because the one the child left names this same path.
    auto listener = listenWith(SingleInstance::Listening{std::move(lock.value()), std::move(socket.value()), path,
                                                         SingleInstance::recordPath(location_.instanceFolder)});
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
    const std::string& path = location_.socketPath;
    std::atomic<bool> stop{false};
    std::atomic<int> idleConnections{0};
    auto cycling = std::async(std::launch::async, [&] {
        // A fixed seed gives the same series of hold times on each run.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> holdMs(0, 3000);
        struct Idle {
            UniqueFd fd;
            std::chrono::steady_clock::time_point until;
        };
        // All forty slots start empty, so the first round tries to connect every one of them at
        // once.
        std::vector<Idle> idle(40);
        while (!stop) {
            for (auto& each : idle) {
                // A slot is left alone while its connection is open and its time has not come. A
                // slot whose connection attempt failed is empty, so it is tried again in the next
                // round.
                if (each.fd && std::chrono::steady_clock::now() < each.until) continue;
                // The old connection closes before the new one opens, so this side holds at most
                // forty at a time.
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
        // The future of std::async waits for its thread when destroyed, and locals are destroyed
        // in reverse order. This object therefore sets the flag before that wait begins; without
        // it a failed assertion would leave the test hanging on a loop that never ends.
        std::atomic<bool>& stop;
        ~StopOnExit() { stop = true; }
    } stopOnExit{stop};
    // Lets the first forty connections arrive before any launch, so the launches start against a
    // crowded listener.
    ASSERT_TRUE(serveUntil([&] { return idleConnections >= 40; }, 10000));

    std::vector<std::string> expected;
    for (int index = 0; index < 8; ++index) expected.push_back("/Applications/App" + std::to_string(index) + ".app");
    auto launches = std::async(std::launch::async, [&] {
        int handedOff = 0;
        // The target rises by 15 before each launch: the first waits for 55 connections in total
        // and the eighth for 160. A wait gives up after 10 s, so a stalled cycle cannot block the
        // test.
        int cycled = 40;
        for (const auto& request : expected) {
            // Each launch comes after some fifteen idle connections more have come.
            cycled += 15;
            const auto giveUp = std::chrono::steady_clock::now() + 10s;
            while (idleConnections < cycled && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(5ms);
            // Each launch ends before the next begins, so the requests must arrive in the order of
            // expected.
            auto claimed = claim({request}, SingleInstance::handOffWait);
            handedOff += claimed.ok() && std::holds_alternative<SingleInstance::HandedOff>(claimed.value());
        }
        return handedOff;
    });
    std::size_t mostHeld = 0;
    const bool finished = serveUntil([&] {
        // Sampled on the serving thread each time the condition is checked, so the listener is not
        // read while it is handling a client.
        mostHeld = std::max(mostHeld, listener->heldClients());
        return launches.wait_for(0s) == std::future_status::ready;
    }, 120000);
    stop = true;
    // Waits for the cycling to stop before the assertions, so the final count no longer changes.
    cycling.get();
    ASSERT_TRUE(finished);
    EXPECT_EQ(launches.get(), 8);
    EXPECT_EQ(allReceived(), expected);
    EXPECT_LE(mostHeld, InstanceListener::maxClients);
    // Guards the test itself: had the waits above given up, fewer than 160 connections would have
    // come and the other checks would prove little.
    EXPECT_GE(idleConnections, 40 + 8 * 15) << "the idle connections did not cycle";
}

TEST_F(SingleInstanceTest, APeerOfAnotherUserIsClosedUnread) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    auto listener = listen();
    // Reachable for the other user only so that the peer check itself is what refuses it.
    ::chmod(folder_.path().c_str(), 0755);
    ::chmod(location_.socketPath.c_str(), 0666);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. The exit codes tell the steps apart: 2 for the change of user, 3 for the connection,
        // 4 for a reply that should not come.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        auto connection = connectUnixSocket(location_.socketPath, std::chrono::steady_clock::now() + 2s);
        if (!connection) ::_exit(3);
        // The listener may close before the frame is all written; only its closing matters here.
        (void)writeFrame(connection.value().get(), SingleInstance::encode({"corvanta://x?path=/A.app"}),
                         std::chrono::steady_clock::now() + 2s);
        // The close may show as 0 or, if unread data was dropped, as an error. Both count as
        // closed; only a received byte does not.
        char byte = 0;
        ::_exit(::recv(connection.value().get(), &byte, 1, 0) <= 0 ? 0 : 4);
    }
    int status = 0;
    // WNOHANG keeps the main thread serving. A blocking wait would stop the listener from closing
    // the connection that the child is waiting on.
    ASSERT_TRUE(serveUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 5000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // One more round of events gives a request that is already queued the chance to show up before
    // the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(received_.empty());
}

TEST_F(SingleInstanceTest, MessagesOtherThanAShortListOfTextsAreDropped) {
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode({"a", "b"})), (std::vector<std::string>{"a", "b"}));
    // An empty list is a valid message and differs from a refused one, which gives no value.
    EXPECT_EQ(SingleInstance::decode("[]"), std::vector<std::string>{});
    // One text above the cap: encode builds the message without complaint, and decode is what
    // refuses it.
    const std::string tooMany = SingleInstance::encode(std::vector<std::string>(SingleInstance::maxRequests + 1, "a"));
    // One bad element spoils the whole message: a list of a text and a null gives no value, not
    // the text alone. A NUL escaped inside a text, a list cut short and an empty message are
    // refused as well.
    for (const std::string& message :
         {std::string("{}"), std::string("[1]"), std::string("[\"a\", null]"), std::string("[\"a\\u0000b\"]"),
          std::string("[\"a\""), std::string(""), tooMany})
        EXPECT_FALSE(SingleInstance::decode(message).has_value()) << message;
}

// Two launches on one home whose environments pick different socket folders: the second finds
// the first through the record under the home and hands off; once the first ends, the second's
// environment makes the instance. Each case under a root of its own: run1/, run2/, tmp/ (sticky,
// open to all), home/.
TEST_F(SingleInstanceTest, LaunchesInAnyEnvironmentReachTheHomesOneInstance) {
    const std::optional<std::string> none;
    const struct {
        const char* name;
        std::optional<std::string> first;  // the runtime folder, relative to the root
        std::optional<std::string> second;
    } cases[] = {
        {"the same runtime folder", "run1", "run1"},
        {"another runtime folder", "run1", "run2"},
        {"no runtime folder after one", "run1", none},
        {"a runtime folder after none", none, "run1"},
        {"a runtime folder open to others after one", "run1", "open"},
    };
    const std::pair<const char*, mode_t> folders[] = {
        {"run1", 0700}, {"run2", 0700}, {"open", 0777}, {"home", 0700}, {"tmp", 01777}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The rows share received_, so what an earlier row delivered has to go before this one is
        // compared.
        received_.clear();
        TemporaryFolder root;
        for (const auto& [name, mode] : folders) {
            // mkdir applies the umask to its mode, so chmod sets the exact one afterwards. The
            // modes 0777 and 01777 depend on this.
            ASSERT_EQ(::mkdir((root.path() + "/" + name).c_str(), 0700), 0);
            ::chmod((root.path() + "/" + name).c_str(), mode);
        }
        // Turns a runtime folder relative to the root, or none, into a location on the one shared
        // home.
        const auto at = [&](const std::optional<std::string>& runtime) {
            return locate(root.path() + "/home", runtime ? std::optional(root.path() + "/" + *runtime) : std::nullopt,
                          root.path() + "/tmp");
        };
        const auto first = at(each.first);
        // Where the second folder is "open", its mode 0777 rules it out and the socket goes under
        // tmp/ instead, as the folder test further down shows.
        const auto second = at(each.second);
        ASSERT_TRUE(first.ok() && second.ok());

        auto listener = listenAt(first.value());
        ASSERT_NE(listener, nullptr);
        const auto handedOff = launch(second.value(), {"/Applications/Foo.app"});
        ASSERT_TRUE(handedOff.ok()) << SingleInstance::describeClaimFailure(handedOff.error());
        EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOff>(handedOff.value()));
        EXPECT_EQ(allReceived(), std::vector<std::string>{"/Applications/Foo.app"});
        // When both environments pick the same path, the first instance's socket is rightly there,
        // so its absence is checked only where the paths differ.
        if (second.value().socketPath != first.value().socketPath) {
            EXPECT_NE(::access(second.value().socketPath.c_str(), F_OK), 0) << "the second launch listens too";
        }

        listener.reset();
        auto next = SingleInstance::claim(second.value(), {}, in(10s));
        ASSERT_TRUE(next.ok());
        EXPECT_TRUE(std::holds_alternative<SingleInstance::Listening>(next.value()));
    }
}

// An instance killed in one environment left its socket and record; the next holds the lock and
// starts in another. A launch in a third waits while the record still names the dead socket, and
// hands off once the new instance has recorded where it listens.
TEST_F(SingleInstanceTest, ALaunchWaitsUntilTheInstanceHasRecordedItsSocket) {
    // One folder for each environment: the first for the killed instance, the second for the one
    // that starts, the third for the launch that must wait.
    TemporaryFolder runs[3];
    std::vector<SingleInstance::Location> locations;
    for (auto& run : runs) {
        ::chmod(run.path().c_str(), 0700);
        auto located = locate(home_.path(), run.path());
        ASSERT_TRUE(located.ok());
        locations.push_back(located.value());
    }
    {
        // Dropped without a listener: the lock and socket close, the files stay, as after a kill.
        auto killed = SingleInstance::claim(locations[0], {}, in(10s));
        ASSERT_TRUE(killed.ok());
    }
    // Spelled out from the home: with no cache folder set, the three locations keep their record
    // in the same place.
    const std::string record = SingleInstance::recordPath(home_.path() + "/.cache/corvanta");
    // Confirms the starting point: the record is the bare socket path and still names the first
    // folder, where nobody listens any more.
    ASSERT_EQ(readFile(record, 4096).value(), locations[0].socketPath);

    auto lock = FileLock::tryAcquire(SingleInstance::lockPath(locations[1].instanceFolder));
    ASSERT_TRUE(lock.ok());
    // The lock is taken before this launch starts, so it cannot become the instance, and the
    // record it reads first leads to a dead socket.
    auto launched = std::async(std::launch::async, [&] { return SingleInstance::claim(locations[2], {"/B.app"}, in(10s)); });
    auto socket = listenOnUnixSocket(locations[1].socketPath, 0600);
    ASSERT_TRUE(socket.ok());
    auto listener = listenWith(SingleInstance::Listening{std::move(lock.value()), std::move(socket.value()),
                                                         locations[1].socketPath, record});
    // Written only after the socket is listening, so a launch that follows the new record finds
    // somebody there.
    ASSERT_TRUE(writeFileAtomically(record, locations[1].socketPath, 0600).ok());

    ASSERT_TRUE(serveUntil([&] { return launched.wait_for(0s) == std::future_status::ready; }, 15000));
    const auto handedOff = launched.get();
    ASSERT_TRUE(handedOff.ok()) << SingleInstance::describeClaimFailure(handedOff.error());
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOff>(handedOff.value()));
    EXPECT_EQ(allReceived(), std::vector<std::string>{"/B.app"});
    // The waiting launch has left nothing in its own folder: it handed off without opening a
    // socket there.
    EXPECT_TRUE(runs[2].entries().empty());
}

// A new instance clears the socket that the record says an ended one of this home left in
// another folder.
TEST_F(SingleInstanceTest, ANewInstanceClearsTheSocketItsPredecessorLeftElsewhere) {
    TemporaryFolder other;
    ::chmod(other.path().c_str(), 0700);
    const auto before = locate(home_.path(), other.path());
    ASSERT_TRUE(before.ok());
    { ASSERT_TRUE(SingleInstance::claim(before.value(), {}, in(10s)).ok()); }
    // The one entry is the socket. The lock and the record lie under the home, which both
    // instances share.
    ASSERT_EQ(other.entries().size(), 1u);
    auto listener = listen();
    // The new instance listens in folder_, so it can know of the old socket in the other folder
    // only through the record.
    EXPECT_TRUE(other.entries().empty());
}

// The record is the only way into the instance, so it is followed only to a socket of this home's
// name in a folder of the user's that nobody else may write: anything else counts as not written
// yet, and the launch waits for the holder of the lock until its deadline. Each decoy listens, so
// a launch that followed the record would be seen connecting.
TEST_F(SingleInstanceTest, ARecordIsFollowedOnlyToThisHomesSocketInAPrivateFolder) {
    const std::string record = SingleInstance::recordPath(location_.instanceFolder);
    const std::string name = std::filesystem::path(location_.socketPath).filename();
    TemporaryFolder open;
    TemporaryFolder otherHome;
    TemporaryFolder elsewhere;
    ::chmod(open.path().c_str(), 0777);
    const auto otherHomes = locate(otherHome.path(), folder_.path());
    ASSERT_TRUE(otherHomes.ok());
    // The name is the right one for this home, so the mode of the folder is the only reason left
    // to refuse the path.
    const std::string inOpenFolder = open.path() + "/" + name;
    // The middle part alone has 120 characters, more than the 108 bytes that a Unix socket address
    // holds on Linux.
    const std::string tooLong = folder_.path() + "/" + std::string(120, 'x') + "/" + name;
    const auto writeRecord = [&](const std::string& content, mode_t mode = 0600) {
        return writeFileAtomically(record, content, mode).ok();
    };
    // The first row is the control: its record is good and must be followed, which proves that the
    // decoys do notice a connection. Each of the others spoils one property of the record or of
    // the path in it.
    const struct {
        const char* name;
        bool needsRoot;
        std::function<bool()> prepare;
        bool followed;
    } cases[] = {
        {"this home's socket in its folder", false, [&] { return writeRecord(location_.socketPath); }, true},
        {"another home's socket", false, [&] { return writeRecord(otherHomes.value().socketPath); }, false},
        {"this home's name in a folder open to others", false, [&] { return writeRecord(inOpenFolder); }, false},
        {"a relative path", false, [&] { return writeRecord(name); }, false},
        {"longer than a socket address", false, [&] { return writeRecord(tooLong); }, false},
        {"a path followed by a NUL", false, [&] { return writeRecord(location_.socketPath + '\0'); }, false},
        {"a record open to others", false, [&] { return writeRecord(location_.socketPath, 0644); }, false},
        {"a record that is a link to a good one", false, [&] {
             // The link's target has the right content and mode, so only the link itself can be
             // the reason to refuse it. The old record is unlinked first because symlink fails
             // when its path exists.
             const std::string good = elsewhere.path() + "/record";
             ::unlink(record.c_str());
             return writeFileAtomically(good, location_.socketPath, 0600).ok() &&
                    ::symlink(good.c_str(), record.c_str()) == 0;
         }, false},
        {"a record of another user", true, [&] {
             return writeRecord(location_.socketPath) && ::chown(record.c_str(), 65534, 65534) == 0;
         }, false},
    };
    std::vector<UniqueFd> decoys;
    // The decoys cover the good path and the two wrong ones where a listener can exist. They do
    // not block, so the accept loop below ends when no connection is waiting.
    for (const std::string& path : {location_.socketPath, otherHomes.value().socketPath, inOpenFolder}) {
        auto decoy = listenOnUnixSocket(path, 0600);
        ASSERT_TRUE(decoy.ok()) << path;
        ::fcntl(decoy.value().get(), F_SETFL, O_NONBLOCK);
        decoys.push_back(std::move(decoy.value()));
    }
    // Held here, as by a live instance that never answers.
    auto lock = FileLock::tryAcquire(SingleInstance::lockPath(location_.instanceFolder));
    ASSERT_TRUE(lock.ok());
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Giving a file to another user needs root, so only these rows are left out and the rest
        // of the table still runs.
        if (each.needsRoot && ::getuid() != 0) continue;
        ASSERT_TRUE(each.prepare());
        const auto claimed = claim({"/A.app"}, 300ms);
        ASSERT_FALSE(claimed.ok());
        // The time-out is the same even where the record is followed, because a decoy never
        // answers. Whether a connection arrived is what tells the rows apart.
        EXPECT_EQ(claimed.error().error.code, ETIMEDOUT);
        bool connected = false;
        // Takes each waiting connection off each decoy, so that one left over cannot be counted
        // for the next row.
        for (const auto& decoy : decoys) {
            while (UniqueFd(::accept4(decoy.get(), nullptr, nullptr, SOCK_CLOEXEC))) connected = true;
        }
        EXPECT_EQ(connected, each.followed);
    }
}

// The lock must be a file of the user's own, opened without following a link: otherwise no
// launch starts, and it names the lock.
TEST_F(SingleInstanceTest, TheLockIsAPrivateFileOfTheUsers) {
    const std::string lock = SingleInstance::lockPath(location_.instanceFolder);
    TemporaryFolder elsewhere;
    const struct {
        const char* name;
        bool needsRoot;
        std::function<bool()> prepare;
        int error;
    } cases[] = {
        {"a link to a file of ours", false, [&] {
             // The target is the user's own file with mode 0600 and would pass as a lock, so the
             // link alone causes the refusal.
             const std::string target = elsewhere.path() + "/lock";
             return std::ofstream(target).good() && ::chmod(target.c_str(), 0600) == 0 &&
                    ::symlink(target.c_str(), lock.c_str()) == 0;
         }, ELOOP},
        {"open to others", false, [&] { return std::ofstream(lock).good() && ::chmod(lock.c_str(), 0644) == 0; }, EPERM},
        {"a folder", false, [&] { return ::mkdir(lock.c_str(), 0700) == 0; }, EISDIR},
        {"another user's", true, [&] {
             return std::ofstream(lock).good() && ::chmod(lock.c_str(), 0600) == 0 &&
                    ::chown(lock.c_str(), 65534, 65534) == 0;
         }, EPERM},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.needsRoot && ::getuid() != 0) continue;
        // Clears what the previous row left. This call removes the link and not its target, and it
        // also removes an empty folder, which unlink would not.
        std::filesystem::remove(lock);
        ASSERT_TRUE(each.prepare());
        const auto claimed = claim({"/A.app"}, 300ms);
        ASSERT_FALSE(claimed.ok());
        EXPECT_EQ(claimed.error().error.code, each.error);
        EXPECT_NE(SingleInstance::describeClaimFailure(claimed.error()).find(lock), std::string::npos);
        // No socket may exist after the failure: without the lock a launch must not begin to
        // listen.
        EXPECT_NE(::access(location_.socketPath.c_str(), F_OK), 0);
    }
}

// The socket folder under a root of its own: run/ for $XDG_RUNTIME_DIR, tmp/ (sticky, open to
// all) for the system's temporary folder, cache/ for $XDG_CACHE_HOME and home/. The instance
// folder is home/.cache/corvanta in every case.
TEST(SingleInstanceFolderTest, TheFoldersAreTheUsersOwnAndClosedToOthers) {
    namespace fs = std::filesystem;
    const uid_t uid = ::getuid();
    // The folder name under tmp/ carries the user's number: for user 1000 it is tmp/corvanta-1000,
    // so users who share the temporary folder do not collide.
    const std::string shared = "tmp/corvanta-" + std::to_string(uid);
    // create_directories makes missing parents as well, but the exact mode is set on the last
    // folder only.
    const auto makeFolder = [](const std::string& path, mode_t mode) {
        fs::create_directories(path);
        ::chmod(path.c_str(), mode);
    };
    // Works only as root, so the rows that use it set needsRoot. The number stands for any user
    // other than the one running the tests.
    const auto giveAway = [](const std::string& path) { return ::chown(path.c_str(), 65534, 65534) == 0; };
    // "/run/" and the 100 letters come to 105 characters before the root and the socket's name are
    // added, which passes the 108 bytes of a Linux socket address.
    const std::string deep = std::string("run/") + std::string(100, 'd');
    // The expected column shows the order of choice: the runtime folder, then the one under tmp/,
    // then the cache folder. A runtime folder that is not private enough passes the choice on, but
    // one that is too deep ends it with ENAMETOOLONG.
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
             // Others may write here, so the folder is passed over. The row before it, readable at
             // 0755 but not writable, is accepted.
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
             // Another user made the expected name first. It must not be used even though its mode
             // would let everybody in.
             makeFolder(root + "/" + shared, 0777);
             return giveAway(root + "/" + shared);
         }, "", true, "cache/corvanta", 0},
        {"the temporary one of another user, closed", true, [&](const std::string& root) {
             makeFolder(root + "/" + shared, 0700);
             return giveAway(root + "/" + shared);
         }, "", true, "cache/corvanta", 0},
        {"the temporary one ours but open", false, [&](const std::string& root) {
             // At 0755 this folder is refused although a runtime folder with the same mode is
             // accepted: under the shared tmp/ the folder has to be closed completely.
             makeFolder(root + "/" + shared, 0755);
             return true;
         }, "", true, "cache/corvanta", 0},
        {"the temporary one a link to a folder of ours", false, [&](const std::string& root) {
             makeFolder(root + "/private", 0700);
             fs::create_directory_symlink(root + "/private", root + "/" + shared);
             return true;
         }, "", true, "cache/corvanta", 0},
        {"the temporary one a file, no cache folder set", false, [&](const std::string& root) {
             // A plain file holds the name, so the folder cannot be made there. With no cache
             // folder set, the socket goes beside the lock in the home's instance folder.
             std::ofstream(root + "/" + shared) << "x";
             return true;
         }, "", false, "home/.cache/corvanta", 0},
        {"the cache folder's one of another user", true, [&](const std::string& root) {
             // The open folder under tmp/ pushes the choice on to the cache folder, which belongs
             // to somebody else. No place is left after that, so locate fails with EPERM.
             makeFolder(root + "/" + shared, 0755);
             makeFolder(root + "/cache/corvanta", 0700);
             return giveAway(root + "/cache/corvanta");
         }, "", true, "", EPERM},
        {"the home's instance folder of another user", true, [&](const std::string& root) {
             // The instance folder has no substitute, since launches in other environments look
             // for the lock there. A foreign one therefore ends the start whatever the socket
             // folder is.
             makeFolder(root + "/home/.cache/corvanta", 0700);
             return giveAway(root + "/home/.cache/corvanta");
         }, "run", true, "", EPERM},
        {"the home's instance folder open to others", false, [&](const std::string& root) {
             makeFolder(root + "/run", 0700);
             // The user's own instance folder at 0755 is not refused. The check at the end expects
             // it at 0700, so it is closed on the way.
             makeFolder(root + "/home/.cache/corvanta", 0755);
             return true;
         }, "run", true, "run", 0},
        {"the home's instance folder open to all, socket beside it", false, [&](const std::string& root) {
             makeFolder(root + "/" + shared, 0755);
             // Here one folder serves for both the lock and the socket. It starts out writable by
             // all and must come out with mode 0700.
             makeFolder(root + "/home/.cache/corvanta", 0777);
             return true;
         }, "", false, "home/.cache/corvanta", 0},
        {"the home's instance folder a link to a folder of ours", false, [&](const std::string& root) {
             makeFolder(root + "/run", 0700);
             makeFolder(root + "/private", 0700);
             // The parent is made first because create_directory_symlink does not create missing
             // folders on the way.
             makeFolder(root + "/home/.cache", 0700);
             fs::create_directory_symlink(root + "/private", root + "/home/.cache/corvanta");
             return true;
         }, "run", true, "", ENOTDIR},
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
        // An empty runtime stands for an unset variable and becomes no value, which is not the
        // same as a path that leads nowhere.
        const SingleInstance::Places places{
            each.runtime.empty() ? std::nullopt : std::optional(root.path() + "/" + each.runtime),
            each.withCache ? std::optional(root.path() + "/cache") : std::nullopt, root.path() + "/home",
            root.path() + "/tmp", uid};
        const auto location = SingleInstance::locate(places);
        if (each.expected.empty()) {
            ASSERT_FALSE(location.ok());
            EXPECT_EQ(location.error().error.code, each.error);
            // The message has to name the folder that was refused, so that the user knows which
            // one to look at.
            EXPECT_NE(SingleInstance::describe(location.error()).find(location.error().path), std::string::npos);
            continue;
        }
        ASSERT_TRUE(location.ok()) << SingleInstance::describe(location.error());
        EXPECT_EQ(location.value().instanceFolder, root.path() + "/home/.cache/corvanta");
        const std::string folder = fs::path(location.value().socketPath).parent_path();
        EXPECT_EQ(folder, root.path() + "/" + each.expected);
        for (const std::string& path : {folder, location.value().instanceFolder}) {
            struct stat info {};
            // lstat does not follow links, so a link in place of either folder would fail the
            // check below even if it led to a good one.
            ASSERT_EQ(::lstat(path.c_str(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_uid, uid);
            EXPECT_EQ(info.st_mode & S_IWOTH, 0u);
        }
        struct stat instance {};
        ASSERT_EQ(::lstat(location.value().instanceFolder.c_str(), &instance), 0);
        // The mask 07777 takes in the setuid, setgid and sticky bits, so the mode must be 0700
        // with nothing added. The socket folder is held only to not being writable by others.
        EXPECT_EQ(instance.st_mode & 07777, 0700u);
    }
}

// Run as a user who may not open another user's closed folder, so that only its owner, read first,
// can give the reason.
TEST(SingleInstanceFolderTest, AnotherUsersClosedFolderIsNamedAsTheirsToAnUnprivilegedUser) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to make another user's folder";
    constexpr uid_t user = 65534;
    const struct {
        const char* name;
        const char* closedToTheUser;  // root's, mode 0700; the rest of the home is the user's
        const char* refused;
    } cases[] = {
        {"the instance folder", "home/.cache/corvanta", "home/.cache/corvanta"},
        {"the cache folder around it", "home/.cache", "home/.cache"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        TemporaryFolder root;
        ::chmod(root.path().c_str(), 0755);
        // Listed from the outside in, since mkdir needs the parent to exist. Root makes them all
        // with mode 0700 and then gives away all but the one under test.
        for (const char* folder : {"home", "home/.cache", "home/.cache/corvanta", "run"}) {
            const std::string path = root.path() + "/" + folder;
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            if (std::string_view(folder) != each.closedToTheUser) {
                ASSERT_EQ(::chown(path.c_str(), user, user), 0);
            }
        }
        const std::string refused = root.path() + "/" + each.refused;
        // Dropping root cannot be taken back, so it happens in a child. Its status tells the
        // outcomes apart: 1 when a location was found, 2 for the wrong error or path, 3 for the
        // wrong sentence.
        const int status = runInChild([&] {
            if (!dropPrivilegesTo(user, user)) return childCannotSetUp;
            // The runtime folder belongs to this user and is private, so the failure can come only
            // from the folders under the home.
            const auto location = SingleInstance::locate(
                {root.path() + "/run", std::nullopt, root.path() + "/home", root.path(), user});
            if (location) return 1;
            // In the second row the path must be that of .cache itself: the user cannot look
            // inside it, so the instance folder below is not the one to blame.
            if (location.error().error.code != EPERM || location.error().path != refused) return 2;
            const std::string said = SingleInstance::describe(location.error());
            return said == "Corvanta: no private folder for the instance at " + refused +
                               " (it belongs to another user). Not starting."
                       ? 0
                       : 3;
        });
        EXPECT_EQ(status, 0);
    }
}

// Launches on one home reach the same instance, however their socket folders are chosen.
TEST(SingleInstanceSocketNameTest, OneHomeHasOneSocketNameAndTwoHomesTwo) {
    TemporaryFolder run;
    TemporaryFolder home;
    TemporaryFolder otherHome;
    ::chmod(run.path().c_str(), 0700);
    const auto first = locate(home.path(), run.path());
    // The ending "/." leads to the same folder under a different text, so a name made from the
    // text as given would differ here.
    const auto spelledOtherwise = locate(home.path() + "/.", run.path());
    const auto other = locate(otherHome.path(), run.path());
    ASSERT_TRUE(first.ok() && spelledOtherwise.ok() && other.ok());
    EXPECT_EQ(first.value().socketPath, spelledOtherwise.value().socketPath);
    // The three locations share one socket folder, so paths that differ here differ in the
    // socket's name.
    EXPECT_NE(first.value().socketPath, other.value().socketPath);
}

}  // namespace
}  // namespace corvanta
