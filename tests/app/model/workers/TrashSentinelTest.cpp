/*
 * Puts app bundles into a temporary Trash folder and checks which ones the sentinel reports, and
 * when. File changes arrive in real time on the watcher's thread, which posts a notice to the main
 * thread; the quiet period that follows runs on the ManualExecutor's clock. Tests therefore first
 * wait for the notice and then advance the clock by exact amounts.
 */
#include "app/model/workers/TrashSentinel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "tests/app/modelkit/ManualExecutor.h"
#include "testing/BundleBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// Holds the Trash folder, the executor and the reports. The sentinel's callback writes into this
// fixture, so each test keeps its sentinel in a local that is gone before the fixture.
class TrashSentinelTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(trash()); }

    std::string trash() const { return folder.path() + "/.Trash"; }

    std::unique_ptr<TrashSentinel> makeSentinel() {
        // Reports are collected under the mutex, the time comes from the executor's clock, and any
        // line the sentinel notes fails the test.
        return std::make_unique<TrashSentinel>(
            FileURL::directory(trash()),
            [this](const TrashedItem& item) {
                const std::scoped_lock lock(reportedMutex);
                reported.push_back(item);
            },
            executor, [executor = executor] { return executor->now(); },
            [](const std::string& line) { ADD_FAILURE() << "noted: " << line; });
    }

    // The change arrives on the watcher's thread; wait until it has been handed to the main thread.
    void waitForChangeNotice() {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (executor->waitingOnMain() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_GT(executor->waitingOnMain(), 0U);
        // Serving the notice starts the quiet period at the current manual time, so later advances
        // count from here.
        executor->runUntilIdle();
    }

    // Serves change notices and lets each quiet period pass until `count` reports have come.
    bool reportsEventually(std::size_t count) {
        // The limit is real time, while each pass also moves the manual clock by a full quiet
        // period. Repeating this lets a report come that needs several notices, such as one for
        // the folder and one for its content.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (reports().size() < count && std::chrono::steady_clock::now() < deadline) {
            executor->runUntilIdle();
            executor->advance(TrashSentinel::quietPeriod);
            std::this_thread::sleep_for(5ms);
        }
        return reports().size() >= count;
    }

    // Returns a copy made under the lock, so the caller can read it without holding the mutex.
    std::vector<TrashedItem> reports() {
        const std::scoped_lock lock(reportedMutex);
        return reported;
    }

    TemporaryFolder folder;
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::mutex reportedMutex;
    std::vector<TrashedItem> reported;
};

TEST_F(TrashSentinelTest, ReportsNewBundleAfterQuietAndNeverOneAlreadyThere) {
    // Made before start, so it counts as already there and must not be among the reports.
    std::filesystem::create_directories(trash() + "/Old.app");
    auto sentinel = makeSentinel();
    sentinel->start();

    std::filesystem::create_directories(trash() + "/New.APP");
    waitForChangeNotice();
    // One millisecond short of the 400 ms of quiet, so nothing may be reported yet. The upper-case
    // extension also shows that case does not matter.
    executor->advance(399ms);
    EXPECT_TRUE(reports().empty());
    executor->advance(1ms);

    const std::vector<TrashedItem> items = reports();
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].currentTrashURL.lastPathComponent(), "New.APP");
    EXPECT_FALSE(items[0].originalPath.has_value());
    EXPECT_FALSE(items[0].bundleIdentifier.has_value());
    EXPECT_TRUE(items[0].isDirectory);
    // The recorded time is that of the look after the quiet period, not that of the change.
    EXPECT_EQ(items[0].movedAt, ManualExecutor::startDate() + 400ms);
}

TEST_F(TrashSentinelTest, BurstWaitsForQuietAndReadsIdentifier) {
    auto sentinel = makeSentinel();
    sentinel->start();

    std::filesystem::create_directories(trash() + "/First.app");
    waitForChangeNotice();
    executor->advance(300ms);
    // This second change comes 300 ms after the first and starts the quiet period anew. At 699 ms
    // nothing is reported yet; at 700 ms both bundles are.
    BundleBuilder(trash() + "/Tool.app").identifier("com.example.Tool").build();
    waitForChangeNotice();
    executor->advance(399ms);
    EXPECT_TRUE(reports().empty());
    executor->advance(1ms);

    std::vector<TrashedItem> items = reports();
    // Sorted by path, so the checks below do not depend on the order of the reports.
    std::ranges::sort(items, {}, [](const TrashedItem& item) { return item.currentTrashURL.path; });
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].currentTrashURL.lastPathComponent(), "First.app");
    EXPECT_EQ(items[1].bundleIdentifier, "com.example.Tool");
}

// The link points to a real bundle folder outside the Trash, so only its being a link keeps it
// from being reported.
TEST_F(TrashSentinelTest, LinkNamedLikeBundleIsNotReported) {
    std::filesystem::create_directories(folder.path() + "/Target.app");
    auto sentinel = makeSentinel();
    sentinel->start();

    std::filesystem::create_directory_symlink(folder.path() + "/Target.app", trash() + "/Link.app");
    waitForChangeNotice();
    executor->advance(TrashSentinel::quietPeriod);

    EXPECT_TRUE(reports().empty());
}

TEST_F(TrashSentinelTest, WatchesATrashMadeOnlyLaterAndMadeAgainAfterItWasDeleted) {
    // SetUp made the folder; removing it lets the sentinel start with nothing to watch.
    std::filesystem::remove(trash());
    auto sentinel = makeSentinel();
    sentinel->start();

    // The first move makes the folder.
    std::filesystem::create_directory(trash());
    std::filesystem::create_directory(trash() + "/First.app");
    // The first bundle must be reported before the folder is deleted, or it would be gone before
    // the sentinel looked.
    ASSERT_TRUE(reportsEventually(1));

    std::filesystem::remove_all(trash());
    // The new folder is filled elsewhere and then renamed into place, so its bundle is already
    // inside when the Trash appears again. It must still be reported as new.
    std::filesystem::create_directory(folder.path() + "/Replacement");
    std::filesystem::create_directory(folder.path() + "/Replacement/Second.app");
    std::filesystem::rename(folder.path() + "/Replacement", trash());
    ASSERT_TRUE(reportsEventually(2));

    const std::vector<TrashedItem> items = reports();
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].currentTrashURL.lastPathComponent(), "First.app");
    EXPECT_EQ(items[1].currentTrashURL.lastPathComponent(), "Second.app");
}

TEST_F(TrashSentinelTest, NoLookAfterStop) {
    auto sentinel = makeSentinel();
    sentinel->start();
    std::filesystem::create_directories(trash() + "/New.app");
    waitForChangeNotice();
    // The notice has been served and the quiet period is running, so stop has to cancel a look
    // that is already planned. One second is well past the 400 ms it would take.
    sentinel->stop();
    executor->advance(1s);

    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace corvanta
