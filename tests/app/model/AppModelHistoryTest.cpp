#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "kit/removal/RemovalJournal.h"
#include "platform/foundation/Uuid.h"
#include "testing/ChildProcess.h"
#include "testing/LockHolder.h"
#include "tests/app/modelkit/AppModelTestAccess.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/NamedRecord.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> namesOf(const std::vector<UninstallRecord>& records) {
    std::vector<std::string> names;
    for (const auto& record : records) names.push_back(record.identity.name);
    return names;
}

// Another process holds the history's lock: every save gives up at once (no wait here), the model
// keeps everything in memory, tries again a second, two, four seconds later and says so on the
// status line, and writes it all once the lock is free.
class AppModelHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bench.supportFolder());
        startModel();
        bench.executor->runUntilIdle();
    }

    void startModel() {
        auto dependencies = bench.dependencies();
        dependencies.historyLockWait = 0ms;
        model = std::make_unique<AppModel>(std::move(dependencies), bench.environment());
    }

    std::vector<std::string> namesOnDisk() const {
        return namesOf(HistoryStore(FileURL::file(historyPath())).records());
    }
    std::string historyPath() const { return bench.supportFolder() + "/history.json"; }
    std::string lockPath() const { return bench.supportFolder() + "/.history.lock"; }
    std::size_t journals() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(bench.supportFolder())) {
            if (entry.path().filename().string().starts_with(RemovalJournal::namePrefix)) ++count;
        }
        return count;
    }

    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelHistoryTest, ARemovalsRecordWaitsInMemoryWhileTheLockIsBusyAndIsWrittenOnceItIsFree) {
    std::optional<LockHolder> otherProcess(std::in_place, lockPath());
    ASSERT_TRUE(otherProcess->held());
    const FileFinding item = userPreferenceFinding(bench, "com.example.alpha.plist", makeUuidString());
    AnalysisSnapshot snapshot;
    snapshot.id = makeUuidString();
    snapshot.appURL = FileURL::directory(bench.home.path() + "/Library/Preferences");
    snapshot.identity.name = "Alpha";
    snapshot.findings = {item};

    model->executeRemoval({item}, snapshot, "Moving selected items to Trash…");
    bench.executor->runUntilIdle();
    bench.executor->advance(750ms);
    ASSERT_TRUE(model->removalOutcome());
    EXPECT_EQ(model->removalOutcome()->summary(),
              "Moved 1 item to Trash. The recovery record is kept and will be saved once the history file can be "
              "written.");
    EXPECT_EQ(namesOf(model->historyRecords()), std::vector<std::string>{"Alpha"});
    EXPECT_FALSE(fs::exists(historyPath()));
    EXPECT_EQ(journals(), 1u) << "kept until the record is written";

    bench.executor->advance(1s);
    EXPECT_NE(model->statusMessage(), AppModel::historyRetryingStatus) << "two failures say nothing yet";
    bench.executor->advance(2s);
    EXPECT_EQ(model->statusMessage(), AppModel::historyRetryingStatus);
    EXPECT_EQ(bench.executor->nextDelay(), 4s);

    otherProcess.reset();
    bench.executor->advance(4s);
    EXPECT_EQ(model->statusMessage(), AppModel::historyWrittenAgainStatus);
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>{"Alpha"});
    ASSERT_TRUE(model->removalOutcome()) << "the card stays, telling what became of the record";
    EXPECT_EQ(model->removalOutcome()->summary(), "Moved 1 item to Trash. A recovery record was saved.");
    EXPECT_EQ(journals(), 0u);
    EXPECT_EQ(bench.executor->nextDelay(), std::nullopt) << "nothing left to try";
}

// Clear acts on the records the user saw; one that arrives while the lock is busy stays.
TEST_F(AppModelHistoryTest, ADeletionOrClearingWaitsForTheLockAndClearsOnlyWhatWasShown) {
    AppModelTestAccess::appendToHistory(*model, namedRecord("Alpha"));
    AppModelTestAccess::appendToHistory(*model, namedRecord("Beta"));
    bench.executor->runUntilIdle();
    ASSERT_EQ(namesOnDisk(), (std::vector<std::string>{"Beta", "Alpha"}));

    std::optional<LockHolder> otherProcess(std::in_place, lockPath());
    model->deleteHistoryRecord(model->historyRecords()[0].id);
    bench.executor->runUntilIdle();
    EXPECT_EQ(namesOf(model->historyRecords()), (std::vector<std::string>{"Beta", "Alpha"}));
    model->clearHistory();
    AppModelTestAccess::appendToHistory(*model, namedRecord("Gamma"));
    bench.executor->runUntilIdle();
    EXPECT_EQ(namesOf(model->historyRecords()), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"Beta", "Alpha"}));

    otherProcess.reset();
    bench.executor->advance(4s);
    EXPECT_EQ(namesOf(model->historyRecords()), std::vector<std::string>{"Gamma"});
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>{"Gamma"});
    EXPECT_EQ(model->statusMessage(), AppModel::historyWrittenAgainStatus);
}

// Quitting writes what is still to be written: a deletion waiting to be tried again, and jobs never
// run (a record handed to the executor, a deletion queued behind it). While the lock stays busy,
// quitting tries once and gives up, leaving the file as it was.
TEST_F(AppModelHistoryTest, QuittingWritesWhatIsStillToBeWritten) {
    AppModelTestAccess::appendToHistory(*model, namedRecord("Alpha"));
    AppModelTestAccess::appendToHistory(*model, namedRecord("Beta"));
    bench.executor->runUntilIdle();
    std::optional<LockHolder> otherProcess(std::in_place, lockPath());
    model->deleteHistoryRecord(model->historyRecords()[0].id);
    bench.executor->runUntilIdle();
    ASSERT_EQ(bench.executor->nextDelay(), 1s) << "the deletion waits to be tried again";
    model.reset();
    EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"Beta", "Alpha"})) << "the lock is still busy";

    otherProcess.reset();
    startModel();
    bench.executor->runUntilIdle();
    model->deleteHistoryRecord(model->historyRecords()[0].id);
    otherProcess.emplace(lockPath());
    bench.executor->runUntilIdle();
    otherProcess.reset();
    model.reset();
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>{"Alpha"});

    startModel();
    bench.executor->runUntilIdle();
    AppModelTestAccess::appendToHistory(*model, namedRecord("Gamma"));
    model->clearHistory();
    ASSERT_EQ(namesOf(model->historyRecords()), std::vector<std::string>{"Alpha"}) << "nothing has run";
    model.reset();
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>{"Gamma"}) << "Alpha was shown and cleared; Gamma came after";
    bench.executor->runUntilIdle();
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>{"Gamma"});
}

// A history the process cannot read at start (permission denied here; out of descriptors or an I/O
// error alike) stays where it is and shows once it reads. The store's own tests run out of
// descriptors; here the sanitizers' runtime would need descriptors of its own in the same process.
TEST(AppModelHistoryLoad, AHistoryThatCannotBeReadAtStartIsReadAgainAndNeverSetAside) {
    if (::geteuid() != 0) GTEST_SKIP() << "reading as another user needs root";
    ModelTestBench bench;
    bench.storeHistory({namedRecord("Alpha")});
    const int status = runInChild([&] {
        auto model = bench.makeModel();
        constexpr uid_t nobody = 65534;
        if (::setresuid(0, nobody, 0) != 0) return childCannotSetUp;
        bench.executor->runUntilIdle();
        int faults = 0;
        if (!model->historyRecords().empty() || model->historyFileUnreadable()) faults |= 1;
        model->showHistoryStatus();
        if (model->statusMessage() != "The uninstall history couldn't be read.") faults |= 2;
        if (::setresuid(0, 0, 0) != 0) return childCannotSetUp;
        bench.executor->advance(1s);
        if (namesOf(model->historyRecords()) != std::vector<std::string>{"Alpha"}) faults |= 4;
        return faults;
    });
    EXPECT_EQ(status, 0);
    for (const auto& entry : fs::directory_iterator(bench.supportFolder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("history.json.")) << entry.path();
}

}  // namespace
}  // namespace corvanta
