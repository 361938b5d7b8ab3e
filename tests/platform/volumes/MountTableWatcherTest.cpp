/*
 * Mounts and unmounts a tmpfs in a child process with its own mount namespace and checks that the
 * watcher's callback fires for the changes; the child's exit status tells the parent which step
 * failed.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/volumes/MountTableWatcher.h"
#include "testing/ChildProcess.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// Polls every 5 ms for up to 10 s. More than the expected count also passes, and the last load
// still accepts a change that arrives right at the deadline.
bool waitFor(const std::atomic<int>& value, int expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (value.load() < expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return value.load() >= expected;
}

TEST(MountTableWatcherTest, ReportsAMountAndAnUnmount) {
    TemporaryFolder folder;
    const std::string mountPoint = folder.path() + "/volume";
    std::filesystem::create_directories(mountPoint);

    const int status = runInPrivateMountNamespace([&] {
        std::atomic<int> changes = 0;
        auto watcher = MountTableWatcher::start([&] { ++changes; });
        if (!watcher) return 1;
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) return childCannotSetUp;
        if (!waitFor(changes, 1)) return 2;
        if (::umount(mountPoint.c_str()) != 0) return 3;
        if (!waitFor(changes, 2)) return 4;
        // The watcher ends before success is reported, so a crash or hang while stopping cannot
        // yield status 0.
        watcher.reset();
        return 0;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot make a private mount namespace and mount tmpfs here";
    EXPECT_EQ(status, 0);
}

TEST(MountTableWatcherTest, AnUnreadableTableGivesNoWatcher) {
    EXPECT_EQ(MountTableWatcher::start([] {}, "/nonexistent/mountinfo"), nullptr);
}

}  // namespace
}  // namespace corvanta
