#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "app/services/SingleInstance.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// The application executable started on a home and a runtime folder of the test's own, with no
// display, so that a Corvanta the user runs changes nothing here.
class SingleInstanceProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* binaryFolder = std::getenv("CORVANTA_TEST_BINARY_DIR");
        if (binaryFolder == nullptr) GTEST_SKIP() << "CORVANTA_TEST_BINARY_DIR names no build folder";
        executable_ = std::string(binaryFolder) + "/Corvanta.app/Contents/MacOS/Corvanta";
        ASSERT_TRUE(fs::exists(executable_));
        ::chmod(runtime_.path().c_str(), 0700);
    }

    // Started with the test's runtime folder.
    std::unique_ptr<QProcess> start(const QStringList& arguments) { return start(arguments, runtime_.path()); }

    // Started with the given runtime folder, or none.
    std::unique_ptr<QProcess> start(const QStringList& arguments, const std::optional<std::string>& runtime) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(home_.path()));
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        if (runtime) environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(*runtime));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(QString::fromStdString(executable_), arguments);
        return process;
    }

    std::string record() const { return SingleInstance::recordPath(home_.path() + "/.cache/corvanta"); }

    // The record's file, when there is one: a new one means a new instance has recorded its socket.
    std::optional<std::pair<dev_t, ino_t>> recordIdentity() const {
        struct stat info {};
        if (::lstat(record().c_str(), &info) != 0) return std::nullopt;
        return std::pair{info.st_dev, info.st_ino};
    }

    // Kills the instance and removes the socket it leaves, which may be in the system's
    // temporary folder.
    void endInstance(QProcess& process) {
        kill(process);
        if (auto recorded = readFile(record(), 4096)) ::unlink(recorded.value().c_str());
    }

    // Serves the event loop until the process ends; false when it did not end in time.
    static bool ended(QProcess& process, int milliseconds = 120000) {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired() && !process.waitForFinished(20)) QCoreApplication::processEvents();
        return process.state() == QProcess::NotRunning;
    }

    static void kill(QProcess& process) {
        process.kill();  // SIGKILL
        process.waitForFinished();
    }

    TemporaryFolder home_;
    TemporaryFolder runtime_;
    std::string executable_;
};

// Two launches at once on one home, round after round, each round's instance killed at the end:
// one runs, the other hands its request to it and ends, and so does a third.
TEST_F(SingleInstanceProcessTest, LaunchesOnOneHomeMakeOneInstance) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QStringList request{QStringLiteral("/Applications/Round %1.app").arg(round)};
        auto first = start(request);
        auto second = start(request);
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired() && first->state() != QProcess::NotRunning &&
               second->state() != QProcess::NotRunning) {
            first->waitForFinished(20);
            second->waitForFinished(20);
        }
        const bool firstEnded = first->state() == QProcess::NotRunning;
        QProcess& launch = firstEnded ? *first : *second;
        QProcess& instance = firstEnded ? *second : *first;
        ASSERT_EQ(launch.state(), QProcess::NotRunning) << "neither launch ended";
        EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
        ASSERT_EQ(instance.state(), QProcess::Running) << instance.readAllStandardError().toStdString();

        auto third = start(request);
        ASSERT_TRUE(ended(*third));
        EXPECT_EQ(third->exitCode(), 0) << third->readAllStandardError().toStdString();
        EXPECT_EQ(instance.state(), QProcess::Running);
        endInstance(instance);
    }
}

// One home, launched in one environment after another, each instance killed at the end of its
// case: the first launch of a case is the instance, and a second launch whose environment picks
// another socket folder finds it through the record under the home and hands off.
TEST_F(SingleInstanceProcessTest, LaunchesInOtherEnvironmentsHandOffToTheHomesInstance) {
    TemporaryFolder other;
    TemporaryFolder removed;
    ::chmod(other.path().c_str(), 0700);
    ::chmod(removed.path().c_str(), 0700);
    // Named again once it is gone; the launch then picks a fallback folder.
    const std::string removedFolder = removed.path() + "/run";
    ASSERT_EQ(::mkdir(removedFolder.c_str(), 0700), 0);
    const std::optional<std::string> none;
    const struct {
        const char* name;
        std::optional<std::string> first;
        std::optional<std::string> second;
    } cases[] = {
        {"the same runtime folder", runtime_.path(), runtime_.path()},
        {"another runtime folder", runtime_.path(), other.path()},
        {"no runtime folder after one", runtime_.path(), none},
        {"a runtime folder after none", none, runtime_.path()},
        {"another runtime folder, removed once the instance ended", removedFolder, other.path()},
        {"the removed runtime folder named again", removedFolder, runtime_.path()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto before = recordIdentity();
        auto instance = start({}, each.first);
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired() && instance->state() != QProcess::NotRunning) {
            const auto now = recordIdentity();
            if (now && now != before) break;
            instance->waitForFinished(20);
        }
        ASSERT_EQ(instance->state(), QProcess::Running) << instance->readAllStandardError().toStdString();
        ASSERT_NE(recordIdentity(), before) << "the instance recorded no socket";

        auto launch = start({QStringLiteral("/Applications/Foo.app")}, each.second);
        ASSERT_TRUE(ended(*launch));
        EXPECT_EQ(launch->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launch->exitCode(), 0) << launch->readAllStandardError().toStdString();
        EXPECT_EQ(instance->state(), QProcess::Running);
        if (each.second == other.path()) {
            EXPECT_TRUE(other.entries().empty()) << "the launch listens too";
        }
        endInstance(*instance);
        if (each.first == removedFolder) std::filesystem::remove_all(removedFolder);
    }
}

// The headless weekly check is no instance: it takes neither the lock nor the socket, hands
// nothing to a running instance, and runs beside one.
TEST_F(SingleInstanceProcessTest, TheScheduledCheckIsNoInstance) {
    auto alone = start({QStringLiteral("--scheduled-leftover-check")});
    ASSERT_TRUE(ended(*alone));
    EXPECT_EQ(alone->exitCode(), 0);
    EXPECT_TRUE(runtime_.entries().empty());
    EXPECT_FALSE(fs::exists(home_.path() + "/.cache/corvanta/instance.lock"));

    const auto location = SingleInstance::locate({runtime_.path(), std::nullopt, home_.path(), "/tmp", ::getuid()});
    ASSERT_TRUE(location.ok());
    auto claimed = SingleInstance::claim(location.value(), {}, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    ASSERT_TRUE(claimed.ok());
    std::size_t received = 0;
    InstanceListener listener(std::move(std::get<SingleInstance::Listening>(claimed.value())),
                              [&](const std::vector<std::string>&) { ++received; });
    auto beside = start({QStringLiteral("--scheduled-leftover-check")});
    ASSERT_TRUE(ended(*beside));
    EXPECT_EQ(beside->exitCode(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0u);
}

TEST_F(SingleInstanceProcessTest, ASocketPathTooLongIsRefusedWithASentence) {
    const std::string deep = runtime_.path() + "/" + std::string(120, 'r');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    auto launch = start({}, deep);
    ASSERT_TRUE(ended(*launch));
    EXPECT_EQ(launch->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(launch->exitCode(), 0);
    EXPECT_TRUE(launch->readAllStandardError().contains("is longer than this system allows"));
}

// Milliseconds since an arbitrary start, for waits in a forked child.
long long nowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

void pause20ms() {
    const timespec wait{0, 20 * 1000 * 1000};
    ::nanosleep(&wait, nullptr);
}

// Without XDG_RUNTIME_DIR, another user has made /tmp/corvanta-<uid> open to all first. In a
// private /tmp (a tmpfs in a mount namespace of its own), one launch becomes the instance with its
// socket in the home's cache folder and a second hands off to it. The other user then deletes the
// folder, and a third launch, which makes the folder its own, still hands off to the instance.
TEST_F(SingleInstanceProcessTest, AFolderAnotherUserMadeFirstLeavesOneInstance) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root for a private /tmp";
    if (executable_.rfind("/tmp/", 0) == 0) GTEST_SKIP() << "the build lives under /tmp, which the test replaces";

    // Everything the child needs is made before the fork; the child only makes system calls.
    const std::string taken = "/tmp/corvanta-" + std::to_string(::getuid());
    const std::string home = "/tmp/home";
    const std::string record = SingleInstance::recordPath(home + "/.cache/corvanta");
    const std::string request = home + "/Applications/Foo.app";
    std::string environment[] = {"HOME=" + home, "PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen",
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"};
    char* envp[] = {environment[0].data(), environment[1].data(), environment[2].data(), environment[3].data(),
                    nullptr};
    char* instanceArgv[] = {executable_.data(), nullptr};
    char* launchArgv[] = {executable_.data(), const_cast<char*>(request.c_str()), nullptr};

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0) ::_exit(10);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(10);
        if (::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0) ::_exit(10);
        if (::mkdir(taken.c_str(), 0777) != 0 || ::chmod(taken.c_str(), 0777) != 0 ||
            ::chown(taken.c_str(), 65534, 65534) != 0 || ::mkdir(home.c_str(), 0700) != 0)
            ::_exit(11);
        const pid_t instance = ::fork();
        if (instance == 0) {
            ::execve(instanceArgv[0], instanceArgv, envp);
            ::_exit(127);
        }
        int code = 0;
        struct stat info {};
        const long long giveUp = nowMs() + 150000;
        while (::stat(record.c_str(), &info) != 0 && nowMs() < giveUp && ::waitpid(instance, nullptr, WNOHANG) == 0)
            pause20ms();
        if (::stat(record.c_str(), &info) != 0) code = 12;
        struct stat takenBefore {};
        if (code == 0 && ::lstat(taken.c_str(), &takenBefore) != 0) code = 11;
        // The second launch with the folder taken, the third once the other user deleted it.
        for (int launchNumber = 2; code == 0 && launchNumber <= 3; ++launchNumber) {
            if (launchNumber == 3) {
                // The other user's folder is left as it was found.
                if (::lstat(taken.c_str(), &info) != 0 || info.st_uid != 65534 ||
                    info.st_mtim.tv_sec != takenBefore.st_mtim.tv_sec ||
                    info.st_mtim.tv_nsec != takenBefore.st_mtim.tv_nsec) {
                    code = 15;
                    break;
                }
                if (::rmdir(taken.c_str()) != 0) {
                    code = 11;
                    break;
                }
            }
            const pid_t launch = ::fork();
            if (launch == 0) {
                ::execve(launchArgv[0], launchArgv, envp);
                ::_exit(127);
            }
            int status = 0;
            pid_t ended = 0;
            while ((ended = ::waitpid(launch, &status, WNOHANG)) == 0 && nowMs() < giveUp) pause20ms();
            if (ended != launch || !WIFEXITED(status) || WEXITSTATUS(status) != 0) code = launchNumber == 2 ? 13 : 16;
            else if (::waitpid(instance, nullptr, WNOHANG) != 0) code = 14;
            else if (launchNumber == 3 && (::lstat(taken.c_str(), &info) != 0 || info.st_uid != ::getuid())) code = 17;
            ::kill(launch, SIGKILL);
            ::waitpid(launch, nullptr, 0);
        }
        ::kill(instance, SIGKILL);
        ::waitpid(instance, nullptr, 0);
        ::_exit(code);
    }

    int status = 0;
    QDeadlineTimer deadline(200000);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the namespace's launches did not end";
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "no private mount namespace can be made here";
    const std::map<int, const char*> meaning{{11, "the folders could not be prepared"},
                                             {12, "the first launch became no instance"},
                                             {13, "the second launch did not hand off"},
                                             {14, "the instance ended"},
                                             {15, "the other user's folder was touched"},
                                             {16, "the launch after the folder was deleted did not hand off"},
                                             {17, "the launch after the folder was deleted did not make it its own"}};
    EXPECT_EQ(WEXITSTATUS(status), 0) << (meaning.count(WEXITSTATUS(status)) ? meaning.at(WEXITSTATUS(status)) : "");
}

}  // namespace
}  // namespace corvanta
