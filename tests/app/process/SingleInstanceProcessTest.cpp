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

    std::unique_ptr<QProcess> start(const QStringList& arguments, const QString& runtime = {}) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(home_.path()));
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           runtime.isEmpty() ? QString::fromStdString(runtime_.path()) : runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(QString::fromStdString(executable_), arguments);
        return process;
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
        kill(instance);
    }
}

// The headless weekly check is no instance: it takes neither the lock nor the socket, hands
// nothing to a running instance, and runs beside one.
TEST_F(SingleInstanceProcessTest, TheScheduledCheckIsNoInstance) {
    auto alone = start({QStringLiteral("--scheduled-leftover-check")});
    ASSERT_TRUE(ended(*alone));
    EXPECT_EQ(alone->exitCode(), 0);
    EXPECT_TRUE(runtime_.entries().empty());

    auto claimed = SingleInstance::claim(runtime_.path(), {}, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    ASSERT_TRUE(claimed.ok());
    std::size_t received = 0;
    InstanceListener listener(std::move(std::get<SingleInstance::Listening>(claimed.value())),
                              SingleInstance::socketPath(runtime_.path()),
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
    auto launch = start({}, QString::fromStdString(deep));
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
// private /tmp (a tmpfs in a mount namespace of its own), one launch becomes the instance in the
// home's cache folder and a second hands off to it.
TEST_F(SingleInstanceProcessTest, AFolderAnotherUserMadeFirstLeavesOneInstance) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root for a private /tmp";
    if (executable_.rfind("/tmp/", 0) == 0) GTEST_SKIP() << "the build lives under /tmp, which the test replaces";

    // Everything the child needs is made before the fork; the child only makes system calls.
    const std::string taken = "/tmp/corvanta-" + std::to_string(::getuid());
    const std::string home = "/tmp/home";
    const std::string socket = home + "/.cache/corvanta/corvanta.sock";
    const std::string takenSocket = taken + "/corvanta.sock";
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
        while (::stat(socket.c_str(), &info) != 0 && nowMs() < giveUp && ::waitpid(instance, nullptr, WNOHANG) == 0)
            pause20ms();
        if (::stat(socket.c_str(), &info) != 0) code = 12;
        if (code == 0) {
            const pid_t launch = ::fork();
            if (launch == 0) {
                ::execve(launchArgv[0], launchArgv, envp);
                ::_exit(127);
            }
            int status = 0;
            pid_t ended = 0;
            while ((ended = ::waitpid(launch, &status, WNOHANG)) == 0 && nowMs() < giveUp) pause20ms();
            if (ended != launch || !WIFEXITED(status) || WEXITSTATUS(status) != 0) code = 13;
            else if (::waitpid(instance, nullptr, WNOHANG) != 0) code = 14;
            ::kill(launch, SIGKILL);
            ::waitpid(launch, nullptr, 0);
        }
        // The other user's folder is left as it was found.
        if (code == 0 && (::lstat(taken.c_str(), &info) != 0 || info.st_uid != 65534 ||
                          ::lstat(takenSocket.c_str(), &info) == 0))
            code = 15;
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
                                             {15, "the other user's folder was touched"}};
    EXPECT_EQ(WEXITSTATUS(status), 0) << (meaning.count(WEXITSTATUS(status)) ? meaning.at(WEXITSTATUS(status)) : "");
}

}  // namespace
}  // namespace corvanta
