/*
 * Runs the real application executable as a child process and checks what its scheduled leftover
 * check leaves behind: files under a temporary home and notifications on a private bus. SetUp
 * plants a preference file in that home, switchOn writes the setting there, and run starts the
 * child with a minimal environment and waits for it. The tests then judge the run from outside,
 * through its exit status, the store file and the fake notification server. That server answers
 * from this process's event loop, so events have to be served while the child runs.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "kit/leftover-check/LeftoverCheckPreference.h"
#include "kit/leftover-check/LeftoverCheckStore.h"
#include "platform/foundation/UserDefaults.h"
#include "shared/Identifiers.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/kit/PrivateNotificationBus.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// Every entry of a folder tree with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> treeOf(const std::string& folder) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Anything but a regular file counts as size 0; a folder's change shows in its
        // modification time, which moves when an entry is added or removed. A file rewritten at
        // equal size shows the same way.
        tree[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
    }
    return tree;
}

// The application executable started the way the login item's timer starts it, on a home of its own.
class LeftoverCheckProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* binaryFolder = std::getenv("CORVANTA_TEST_BINARY_DIR");
        // The skip and the assertion below leave SetUp early and keep the test body from running,
        // so a test can rely on executable_ naming an existing file.
        if (binaryFolder == nullptr) GTEST_SKIP() << "CORVANTA_TEST_BINARY_DIR names no build folder";
        executable_ = std::string(binaryFolder) + "/Corvanta.app/Contents/MacOS/Corvanta";
        ASSERT_TRUE(fs::exists(executable_));
        fs::create_directories(home_.path() + "/Library/Preferences");
        std::ofstream(home_.path() + "/Library/Preferences/com.gonevendor.tool.plist") << "<plist/>";
    }

    void switchOn() {
        // The setting has to be in place before run, because the child reads its preferences from
        // the home that HOME names.
        PlistFileUserDefaults defaults(home_.path() + "/Library/Preferences/" + std::string(cvAppBundleIdentifier) + ".plist");
        ASSERT_TRUE(LeftoverCheckPreference::setEnabled(true, defaults));
    }

    // Exit status of one headless run with no display; -1 when it did not end in time. With
    // `endWhen`, the run is killed as soon as that holds, as the end of its wait for a click would end it.
    int run(const QStringList& arguments, const std::map<QString, QString>& extraEnvironment = {},
            const std::string& busAddress = "unix:path=/nonexistent/bus", const std::function<bool()>& endWhen = {}) {
        // Starts out empty rather than as a copy of this process's environment, so no display
        // variable of the desktop reaches the child.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(home_.path()));
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromStdString(busAddress));
        // Inserted last, so a test's value replaces a default of the same name.
        for (const auto& [name, value] : extraEnvironment) environment.insert(name, value);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(executable_), arguments);
        QDeadlineTimer deadline(60000);
        // The notification server of some tests lives in this process's event loop.
        while (!deadline.hasExpired() && !process.waitForFinished(20)) {
            QCoreApplication::processEvents();
            // A run killed here reports 0, whatever its exit status. A child that ends by itself
            // first is reported with its own exit code.
            if (endWhen && endWhen()) {
                process.kill();
                process.waitForFinished();
                return 0;
            }
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    std::string storePath() const { return home_.path() + "/Library/Application Support/Corvanta/leftover-check.json"; }

    TemporaryFolder home_;
    std::string executable_;
};

TEST_F(LeftoverCheckProcessTest, SwitchedOffTheCheckEndsAtOnceAndTouchesNothing) {
    const auto before = treeOf(home_.path());
    EXPECT_EQ(run({"--scheduled-leftover-check"}), 0);
    // No argument this time: the service name in the environment has to be enough to mark the run
    // as the scheduled check.
    EXPECT_EQ(run({}, {{"XPC_SERVICE_NAME", QString::fromUtf8(cvLeftoverCheckIdentifier)}}), 0);
    EXPECT_EQ(treeOf(home_.path()), before);
}

TEST_F(LeftoverCheckProcessTest, WithoutANotificationServerNothingIsRecorded) {
    switchOn();
    EXPECT_EQ(run({"--scheduled-leftover-check"}), 0);
    EXPECT_FALSE(fs::exists(storePath())) << "the check stays due";
}

TEST_F(LeftoverCheckProcessTest, APostedNotificationIsRecordedAndTheCheckEndsWhenItCloses) {
    PrivateBus bus;
    if (!bus.started()) GTEST_SKIP() << "no dbus-daemon can run here";
    FakeNotificationServer server;
    server.closesAtOnce = true;
    ASSERT_TRUE(server.serve(bus.connect(QStringLiteral("server"))));
    switchOn();

    EXPECT_EQ(run({"--scheduled-leftover-check"}, {}, bus.address()), 0);

    // An assertion, since front() below needs at least one element.
    ASSERT_EQ(server.posted.size(), 1u);
    EXPECT_EQ(server.posted.front().summary, QStringLiteral("Leftovers from removed apps"));
    EXPECT_TRUE(server.posted.front().body.startsWith(QStringLiteral("Found "))) << server.posted.front().body.toStdString();
    const auto state = LeftoverCheckStore(FileURL::file(storePath())).load();
    EXPECT_TRUE(state.lastCheckedAt.has_value());
    ASSERT_TRUE(state.reportedKeys.has_value());
    const std::string orphan = home_.path() + "/Library/Preferences/com.gonevendor.tool.plist";
    EXPECT_NE(std::find(state.reportedKeys->begin(), state.reportedKeys->end(), orphan), state.reportedKeys->end());
}

TEST_F(LeftoverCheckProcessTest, TwoWeeklyRunsLeaveOneNotification) {
    PrivateBus bus;
    if (!bus.started()) GTEST_SKIP() << "no dbus-daemon can run here";
    FakeNotificationServer server;  // the notification stays until the user acts on it
    ASSERT_TRUE(server.serve(bus.connect(QStringLiteral("server"))));
    switchOn();

    for (std::size_t week = 1; week <= 2; ++week) {
        // Ended once it has posted and kept the notification's id.
        const std::string kept = home_.path() + "/Library/Application Support/Corvanta/leftover-check-notification.json";
        // The week number doubles as the expected count of posts: 1 ends the first run, 2 the
        // second. The file with the kept id is not removed between the runs, so the second can
        // name the notification it replaces.
        EXPECT_EQ(run({"--scheduled-leftover-check"}, {}, bus.address(),
                      [&] { return server.posted.size() == week && fs::exists(kept); }),
                  0);
        ASSERT_EQ(server.posted.size(), week);
        // A week later everything is due and new again.
        fs::remove(storePath());
    }
    // The second post asks to replace notification 1, so the set of shown ids still holds that one
    // alone.
    EXPECT_EQ(server.posted.back().replacesID, 1u);
    EXPECT_EQ(server.shown, std::set<uint>{1u});
}

}  // namespace
}  // namespace corvanta
