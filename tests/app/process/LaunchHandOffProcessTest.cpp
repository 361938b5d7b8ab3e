/*
 * Starts the real application executable while this test holds the instance claim, and checks that
 * the new process passes on its arguments and ends. The claim comes first, then the listener, then
 * the launch, because the launch must find an instance already listening. Both processes work out
 * the meeting place from the same temporary folders.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/services/SingleInstance.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// A later launch of the application executable with many documents, against a running instance
// that this test plays.
TEST(LaunchHandOffProcessTest, ALaunchWithManyRequestsHandsOverEveryOneAndExits) {
    const char* binaryFolder = std::getenv("CORVANTA_TEST_BINARY_DIR");
    if (binaryFolder == nullptr) GTEST_SKIP() << "CORVANTA_TEST_BINARY_DIR names no build folder";
    const std::string executable = std::string(binaryFolder) + "/Corvanta.app/Contents/MacOS/Corvanta";
    ASSERT_TRUE(std::filesystem::exists(executable));
    TemporaryFolder home;
    TemporaryFolder runtime;
    ::chmod(runtime.path().c_str(), 0700);

    // The runtime and home folders given here are the ones the child gets in its environment
    // below; with different ones it would look for the running instance elsewhere.
    const auto location = SingleInstance::locate({runtime.path(), std::nullopt, home.path(), "/tmp", ::getuid()});
    ASSERT_TRUE(location.ok());
    auto claimed = SingleInstance::claim(location.value(), {}, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    ASSERT_TRUE(claimed.ok());
    std::vector<std::string> received;
    InstanceListener listener(std::move(std::get<SingleInstance::Listening>(claimed.value())),
                              [&](const std::vector<std::string>& requests) {
                                  received.insert(received.end(), requests.begin(), requests.end());
                              });

    QStringList arguments;
    std::vector<std::string> expected;
    for (int index = 0; index < 150; ++index) {
        expected.push_back("/Applications/App" + std::to_string(index) + ".app");
        arguments.push_back(QString::fromStdString(expected.back()));
    }
    // Starts out empty, so the child sees only the variables set here and nothing from the user's
    // session.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.path()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(executable), arguments);
    QDeadlineTimer deadline(60000);
    // Waits for both the end of the process and the full count, as the last requests may be
    // handled here after the process has ended. Events must keep running meanwhile for QProcess to
    // notice the exit.
    while (!deadline.hasExpired() && (process.state() != QProcess::NotRunning || received.size() < expected.size()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Only a process still running fails here; requests missing after a normal end show up in the
    // comparison below.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        FAIL() << "the launch did not end";
    }

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // Compares whole lists, so a lost, repeated or reordered request fails.
    EXPECT_EQ(received, expected);
}

}  // namespace
}  // namespace corvanta
