/*
 * Mounts and unmounts a small tmpfs in a private mount namespace and checks that each change
 * reaches a subscriber through the main thread.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/model/workers/MountTableVolumeEvents.h"
#include "testing/ChildProcess.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/modelkit/ManualExecutor.h"

namespace corvanta {
namespace {

// Waits up to 10 s for the change to be posted from outside the test's thread. It does not run the
// posted work, so the caller decides what happens before delivery.
bool waitForPostedWork(const ManualExecutor& executor) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (executor.waitingOnMain() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return executor.waitingOnMain() > 0;
}

// Deliveries come on the main thread; one already posted when the subscription ends is dropped.
TEST(MountTableVolumeEventsTest, DeliversChangesOnTheMainThreadWhileSubscribed) {
    TemporaryFolder folder;
    const std::string mountPoint = folder.path() + "/volume";
    std::filesystem::create_directories(mountPoint);

    // The body runs in a child process, where a failed gtest expectation would not reach this one.
    // Each check therefore returns its own number, and 0 means success.
    const int status = runInPrivateMountNamespace([&] {
        auto executor = std::make_shared<ManualExecutor>();
        MountTableVolumeEvents events(executor);
        int changes = 0;
        Subscription subscription = events.subscribe([&] { ++changes; });

        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) return childCannotSetUp;
        if (!waitForPostedWork(*executor)) return 1;
        // The change is posted but not yet run, so the callback must not have been called.
        if (changes != 0) return 2;
        executor->runUntilIdle();
        if (changes != 1) return 3;

        if (::umount(mountPoint.c_str()) != 0) return 4;
        if (!waitForPostedWork(*executor)) return 5;
        // The unmount is already waiting in the queue when the subscription ends, so the count has
        // to stay at 1.
        subscription.reset();
        executor->runUntilIdle();
        return changes == 1 ? 0 : 6;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot make a private mount namespace and mount tmpfs here";
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace corvanta
