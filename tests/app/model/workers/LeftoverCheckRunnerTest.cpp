#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/model/workers/LeftoverCheckRunner.h"
#include "kit/leftover-check/LeftoverCheckPreference.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/modelkit/FakeServices.h"
#include "tests/app/modelkit/ManualExecutor.h"

namespace corvanta {
namespace {

using CheckResult = LeftoverCheckRunner::Result;
constexpr double day = 86400;

FileFinding orphanFinding(const std::string& path) {
    FileFinding made;
    made.url = FileURL::file(path);
    return made;
}

// Reads the raw bytes, so that any rewrite that changes the file shows up, not just a changed
// field.
std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Holds the services one run needs. The folder is declared before the store, which takes its path
// from it, and is destroyed after it.
class LeftoverCheckRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LeftoverCheckPreference::setEnabled(true, *defaults)); }

    Date now() const { return ManualExecutor::startDate(); }

    // Writes the state an earlier run would have left. It replaces what was stored, so each case
    // starts from its own check time.
    void record(std::optional<Date> lastCheckedAt, std::optional<std::vector<std::string>> reportedKeys) {
        ASSERT_TRUE(store.save({1, lastCheckedAt, std::move(reportedKeys)}));
    }

    // Runs once and answers the result; fails the test when the run does not finish.
    CheckResult run() {
        // Applications are given as an empty list, so no discovery is needed. The scan ignores its
        // arguments, counts the call and returns the fixture's groups.
        LeftoverCheckRunner::Inputs inputs{.now = now(),
                                           .defaults = defaults,
                                           .store = store,
                                           .installedApplications = std::vector<InstalledApplication>{},
                                           .notifier = notifier,
                                           .scan = [this](const auto&, const auto&) {
                                               ++scans;
                                               return groups;
                                           }};
        std::optional<CheckResult> result;
        LeftoverCheckRunner::runIfDue(std::move(inputs), executor, [&](CheckResult answer) { result = answer; });
        executor.runUntilIdle();
        EXPECT_TRUE(result.has_value());
        // The fallback avoids reading an empty optional after the expectation above has already
        // failed the test.
        return result.value_or(CheckResult{});
    }

    TemporaryFolder folder;
    LeftoverCheckStore store{FileURL::file(folder.path() + "/leftover-check.json")};
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<FakeLeftoverCheckNotifier> notifier = std::make_shared<FakeLeftoverCheckNotifier>();
    ManualExecutor executor;
    // One app with one finding. The finding's path is also the key the state remembers once it was
    // reported.
    std::vector<OrphanGroup> groups{{"com.gone", {orphanFinding("/h/Library/Caches/com.gone")}}};
    int scans = 0;
};

TEST_F(LeftoverCheckRunnerTest, TheCheckIsDueAfterAWeekOrWhenTheClockWentBack) {
    struct Case {
        double secondsAgo;
        CheckResult result;
    };
    // Six days and 23 hours are 601200 s, one hour short of the 604800 s in a week, so no check is
    // due. Exactly seven days is due. The negative value puts the last check a day in the future,
    // which also counts as due.
    const std::vector<Case> cases{
        {6 * day + 23 * 3600, {CheckResult::Kind::notDue}},
        {7 * day, {CheckResult::Kind::nothingNew}},
        {-day, {CheckResult::Kind::nothingNew}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.secondsAgo);
        // The only finding is recorded as already reported, so a due check ends with nothing new
        // instead of a notification.
        record(addingSeconds(now(), -test.secondsAgo), std::vector<std::string>{"/h/Library/Caches/com.gone"});
        EXPECT_EQ(run(), test.result);
        // The lock taken here is a temporary and is given up at the end of the statement, so the
        // next case can run.
        EXPECT_TRUE(store.acquireLock().has_value()) << "the lock is released";
    }
    // The last case had recorded tomorrow as its check time, so this also shows the time being
    // moved back to now.
    EXPECT_EQ(store.load().lastCheckedAt, now()) << "a check with nothing new moves the check time";
}

// With no saved state the check is due and the finding is new. The state then holds the check time
// and the announced key, which keeps the same finding from being announced again.
TEST_F(LeftoverCheckRunnerTest, TheFirstReportNotifiesAndRecordsWhatItAnnounced) {
    EXPECT_EQ(run(), CheckResult::notified(1));
    ASSERT_EQ(notifier->posted.size(), 1u);
    EXPECT_EQ(notifier->posted.front().title, "Leftovers from removed apps");
    EXPECT_EQ(notifier->posted.front().body,
              "Found 1 possible orphan from 1 app that isn't installed.  Click to review it.  Nothing has been removed.");
    EXPECT_EQ(store.load(), (LeftoverCheckState{1, now(), std::vector<std::string>{"/h/Library/Caches/com.gone"}}));
}

TEST_F(LeftoverCheckRunnerTest, RunsThatEndEarlyLeaveTheStateAsItWas) {
    // Without a check time the run is due, and with no reported keys the finding is new, so
    // nothing but the conditions set below can stop it. As no run saves anything, the following
    // ones stay due.
    record(std::nullopt, std::vector<std::string>{});
    const std::string before = contentsOf(store.storeURL().path);

    notifier->allowed = false;
    EXPECT_EQ(run(), CheckResult{CheckResult::Kind::notificationsOff});
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(contentsOf(store.storeURL().path), before);

    notifier->allowed = true;
    notifier->postSucceeds = false;
    EXPECT_EQ(run(), CheckResult{CheckResult::Kind::postFailed});
    EXPECT_EQ(contentsOf(store.storeURL().path), before);

    {
        // Held until the block ends, so the run finds the lock taken and answers busy.
        const auto held = store.acquireLock();
        ASSERT_TRUE(held);
        EXPECT_EQ(run(), CheckResult{CheckResult::Kind::busy});
    }
    EXPECT_EQ(contentsOf(store.storeURL().path), before);
    // Only the run whose post failed got as far as scanning. Missing permission and a taken lock
    // both end the run before that.
    EXPECT_EQ(scans, 1);
}

// The preference is looked at first, so a disabled check leaves not even a lock file behind.
TEST_F(LeftoverCheckRunnerTest, SwitchedOffTheStoreIsNeitherLockedNorRead) {
    ASSERT_TRUE(LeftoverCheckPreference::setEnabled(false, *defaults));
    EXPECT_EQ(run(), CheckResult{CheckResult::Kind::disabled});
    EXPECT_FALSE(std::filesystem::exists(store.lockURL().path));
    EXPECT_FALSE(std::filesystem::exists(store.storeURL().path));
}

TEST_F(LeftoverCheckRunnerTest, TheStoreAndTheScanAreTouchedOnlyInDetachedWorkAtUtilityPriority) {
    // No applications are given here, unlike in run(), so the runner has to call discover.
    LeftoverCheckRunner::Inputs inputs{.now = now(), .defaults = defaults, .store = store, .notifier = notifier};
    int discoveries = 0;
    inputs.discover = [&] {
        ++discoveries;
        return std::vector<InstalledApplication>{};
    };
    inputs.scan = [&](const auto&, const auto&) { return std::vector<OrphanGroup>{}; };
    std::optional<CheckResult> result;
    LeftoverCheckRunner::runIfDue(std::move(inputs), executor, [&](CheckResult answer) { result = answer; });
    EXPECT_FALSE(std::filesystem::exists(store.lockURL().path)) << "nothing touched before the detached work";

    ASSERT_TRUE(executor.runNextDetached());  // the lock and the state
    ASSERT_TRUE(executor.runNextOnMain());    // due, allowed: the scan is handed over
    // One job waits, the scan itself. The lock must still be held at this point, or a second run
    // could start during the scan.
    ASSERT_EQ(executor.waitingDetached(), 1u);
    EXPECT_FALSE(store.acquireLock()) << "held through the scan";
    executor.runUntilIdle();

    EXPECT_EQ(discoveries, 1) << "no applications given: discovered inside the scan";
    EXPECT_EQ(result, CheckResult{CheckResult::Kind::nothingNew});
    EXPECT_EQ(store.load().lastCheckedAt, now());
    EXPECT_EQ(executor.detachedPriorities(), std::vector<TaskPriority>(3, TaskPriority::utility)) << "load, scan, save";
}

// Only a notified result carries a count in its text; the others are just the name of the case.
TEST(LeftoverCheckResultTest, LogLinesNameTheCase) {
    EXPECT_EQ(toString(CheckResult::notified(2)), "notified(2)");
    EXPECT_EQ(toString({CheckResult::Kind::notificationsOff}), "notificationsOff");
    EXPECT_EQ(toString({CheckResult::Kind::postFailed}), "postFailed");
}

}  // namespace
}  // namespace corvanta
