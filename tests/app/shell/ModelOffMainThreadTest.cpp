/*
 * Checks that the model does its slow work away from the main thread, which goes on serving
 * events, and that running work survives the model's destruction. Each test brings a removal to a
 * known halt, at a gate or at a held history lock. It then looks at the model or destroys it from
 * the main thread, lets the work go on and checks the result. serveUntil keeps the event loop
 * turning while a test waits.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QEvent>
#include <QTimer>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/bridge/ModelChangeBridge.h"
#include "app/shell/QtExecutor.h"
#include "app/views/history/HistoryView.h"
#include "kit/common/CommandRunner.h"
#include "platform/foundation/FileIO.h"
#include "tests/app/kit/PaintCounter.h"
#include "tests/app/kit/ServeEvents.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"
#include "testing/LockHolder.h"

namespace corvanta {
namespace {

// Holds whoever waits at it until the test opens it; tells the test once someone waits.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        // Waiting gives up the mutex, so open() and someoneWaits() can get in. The predicate also
        // lets a caller straight through if the gate was opened before it came.
        changed_.wait(lock, [this] { return open_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool someoneWaits() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Both flags go from false to true and never back, so one opening serves all later callers,
    // and someoneWaits() stays true after the waiter has left.
    bool waiting_ = false;
    bool open_ = false;
};

// Waits at the gate before each move it makes.
class GatedMover final : public TrashMoving {
public:
    GatedMover(std::shared_ptr<const TrashMoving> mover, std::shared_ptr<Gate> gate)
        : mover_(std::move(mover)), gate_(std::move(gate)) {}
    Result<std::optional<FileURL>, TrashMoveError> moveToTrash(const FileURL& url) const override {
        // The wait comes first, so the file is still in its place as long as the gate is closed.
        gate_->wait();
        return mover_->moveToTrash(url);
    }

private:
    std::shared_ptr<const TrashMoving> mover_;
    std::shared_ptr<Gate> gate_;
};

class ModelOffMainThreadTest : public ::testing::Test {
protected:
    // Puts the fixture's executor into the environment and waits until the model's own start-up
    // work is done, so that isWorking() later speaks of what the test started. It uses EXPECT_TRUE
    // because ASSERT_TRUE needs a function that returns void.
    std::unique_ptr<AppModel> makeModel(AppModel::Dependencies dependencies, ModelEnvironment environment) {
        environment.executor = executor;
        auto model = std::make_unique<AppModel>(std::move(dependencies), std::move(environment));
        EXPECT_TRUE(serveUntil([&] { return !model->isWorking(); }));
        return model;
    }

    // Creates a real file, since tests check that it disappears. The temporary stream closes at
    // the end of its statement, so the data is written before the finding is used.
    FileFinding userFile(const std::string& name) const {
        const std::string path = bench.home.path() + "/" + name;
        std::ofstream(path) << "data";
        FileFinding finding;
        finding.id = "ID-" + name;
        finding.url = FileURL::file(path);
        finding.kind = FindingKind::preference;
        finding.confidence = FindingConfidence::safeToRemove;
        return finding;
    }

    // Names a bundle without creating it. With its requiresAdministrator evidence the removal goes
    // to the elevated mover, whose answer the test supplies.
    FileFinding rootOwnedBundle() const {
        FileFinding finding;
        finding.id = "ID-Tool.app";
        finding.url = FileURL::directory("/Applications/Tool.app");
        finding.kind = FindingKind::application;
        finding.confidence = FindingConfidence::review;
        finding.evidence.push_back({"E-1", EvidenceKind::requiresAdministrator, "Owned by root.", 0});
        return finding;
    }

    AnalysisSnapshot snapshotOf(std::vector<FileFinding> findings) const {
        AnalysisSnapshot snapshot;
        snapshot.id = "PRE";
        snapshot.appURL = FileURL::directory("/Applications/Tool.app");
        snapshot.identity.name = "Tool";
        snapshot.findings = std::move(findings);
        return snapshot;
    }

    ModelTestBench bench;
    std::shared_ptr<QtExecutor> executor = std::make_shared<QtExecutor>();
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(ModelOffMainThreadTest, TheWindowKeepsAnsweringWhileAPasswordPromptWaits) {
    // Stops at the gate as a password prompt would wait for its user, then gives the fake's normal
    // answer. The lambda holds its own share of the gate, as it is called from another thread.
    bench.elevatedMover->answer = [gate = gate](const std::vector<FileURL>& urls) {
        gate->wait();
        return FakeAdminMover{}.moveToTrash(urls);
    };
    auto dependencies = bench.dependencies();
    dependencies.settleNanoseconds = 0;
    auto model = makeModel(std::move(dependencies), bench.environment());

    model->executeRemoval({rootOwnedBundle()}, snapshotOf({rootOwnedBundle()}), "Moving selected items to Trash…");
    ASSERT_TRUE(serveUntil([&] { return gate->someoneWaits(); }));
    bool posted = false;
    // A zero timer fires only when the event loop turns. If the prompt were waited for on the main
    // thread, the test would never get to gate->open() below.
    QTimer::singleShot(0, [&] { posted = true; });
    EXPECT_TRUE(serveUntil([&] { return posted; }));
    EXPECT_TRUE(model->isWorking());
    EXPECT_EQ(model->statusMessage(), "Moving selected items to Trash…");

    gate->open();
    ASSERT_TRUE(serveUntil([&] { return model->removalOutcome().has_value() && !model->isWorking(); }));
    ASSERT_EQ(model->historyRecords().size(), 1u);
    EXPECT_TRUE(model->historyRecords()[0].operations[0].succeeded);
}

// The model goes first at quit, as in the application, then the executor waits for its pool: the
// work still running must own what it uses.
TEST_F(ModelOffMainThreadTest, QuittingDuringARemovalAndAHomebrewUninstallEndsCleanly) {
    // The script sleeps for 0.3 seconds so that the uninstall can still be running when the model
    // is destroyed. A file made by ofstream isn't executable, hence the chmod.
    const std::string brew = bench.home.path() + "/brew";
    std::ofstream(brew) << "#!/bin/sh\nsleep 0.3\necho uninstalled\n";
    ASSERT_EQ(::chmod(brew.c_str(), 0755), 0);
    auto commands = std::make_shared<CommandRunner>();
    auto base = bench.dependencies();
    TrashService trash = base.removalRunner.trashService;
    trash.mover = std::make_shared<GatedMover>(trash.mover, gate);
    AppModel::Dependencies dependencies{.removalRunner = RemovalRunner{trash, BackgroundServiceController(*commands)},
                                        .elevatedMover = base.elevatedMover,
                                        .helperMover = base.helperMover,
                                        .receiptMover = base.receiptMover,
                                        .helperManager = base.helperManager,
                                        .sentinelAgentManager = base.sentinelAgentManager,
                                        .sentinelSharedStore = base.sentinelSharedStore,
                                        .historyURL = base.historyURL,
                                        .leftoverCheckJob = base.leftoverCheckJob,
                                        .leftoverCheckStore = base.leftoverCheckStore,
                                        .leftoverCheckNotifier = base.leftoverCheckNotifier};
    auto environment = bench.environment();
    environment.commandRunner = std::move(commands);
    environment.brewPaths = {brew};
    auto model = makeModel(std::move(dependencies), std::move(environment));

    // Sets the offer directly, so that confirmHomebrewReconcile() has one to act on without an
    // earlier removal.
    AppModelTestAccess::set(model->homebrewReconcileOffer, HomebrewReconcileOffer{"tool", "Tool"});
    model->confirmHomebrewReconcile();
    const FileFinding file = userFile("tool.plist");
    model->executeRemoval({file}, snapshotOf({file}), "Moving selected items to Trash…");
    ASSERT_TRUE(serveUntil([&] { return gate->someoneWaits(); }));

    // The removal stands at the gate while its model is destroyed. The gate must open before the
    // executor goes: that waits for the pool, and a thread at a closed gate would never finish.
    // Once the wait is over the file must be gone, which shows that the removal went on without
    // the model.
    model.reset();
    gate->open();
    executor.reset();

    EXPECT_FALSE(std::filesystem::exists(file.url.path));
}

// Another Corvanta holding the history's lock for as long as it likes: the removal's record waits
// for the file off the main thread while the window keeps drawing, and nothing is lost.
TEST_F(ModelOffMainThreadTest, TheWindowKeepsDrawingWhileAnotherProcessHoldsTheHistoryLock) {
    std::filesystem::create_directories(bench.supportFolder());
    LockHolder otherProcess(bench.supportFolder() + "/.history.lock");
    ASSERT_TRUE(otherProcess.held());
    auto dependencies = bench.dependencies();
    dependencies.settleNanoseconds = 0;
    // Ten minutes is far longer than the test holds the lock, so the record keeps waiting instead
    // of giving up.
    dependencies.historyLockWait = std::chrono::minutes(10);
    auto model = makeModel(std::move(dependencies), bench.environment());
    ModelChangeBridge bridge(*model);
    HistoryView view(*model, bridge);
    PaintCounter painted;
    view.installEventFilter(&painted);
    view.resize(760, 620);
    view.show();
    QTimer frames;
    // Each tick asks for a repaint, which is drawn only if the main thread gets back to its event
    // loop.
    QObject::connect(&frames, &QTimer::timeout, &view, [&view] { view.update(); });
    frames.start(10);

    const FileFinding file = userFile("tool.plist");
    model->executeRemoval({file}, snapshotOf({file}), "Moving selected items to Trash…");
    // Once the file is gone, what remains is the record, and that is held up by the lock. Thirty
    // more paints from here show that the window isn't waiting along with it.
    ASSERT_TRUE(serveUntil([&] { return !std::filesystem::exists(file.url.path); }));
    const int paintsBefore = painted.paints;
    ASSERT_TRUE(serveUntil([&] { return painted.paints >= paintsBefore + 30; }));
    EXPECT_FALSE(model->removalOutcome()) << "the outcome waits for the record to reach the history";
    EXPECT_TRUE(model->isWorking());

    otherProcess.release();
    ASSERT_TRUE(serveUntil([&] { return model->removalOutcome().has_value() && !model->isWorking(); }));
    EXPECT_EQ(model->removalOutcome()->summary(), "Moved 1 item to Trash. A recovery record was saved.");
    // The row's object name carries the record's id. Finding it shows that the change reached the
    // view, and reading history.json shows that it reached the disk.
    const QString row = QString::fromStdString("history.record." + model->historyRecords().at(0).id);
    ASSERT_TRUE(serveUntil([&] { return view.findChild<QWidget*>(row) != nullptr; }));
    const auto written = readFile(bench.supportFolder() + "/history.json", 1 << 20);
    ASSERT_TRUE(written);
    EXPECT_NE(written.value().find(model->historyRecords().at(0).id), std::string::npos);
}

}  // namespace
}  // namespace corvanta
