// Starts the main window offscreen, with the application's own executor, over a home whose state
// folder holds 300 sparse 64 MiB junk journals and the journal of one killed removal, and times it
// from the model's start until the window is drawn and the recovered record is in the history. The
// same start over a clean home (no journal at all) is the baseline. Prints the start with
// junk against its goal (at most 0.3 s over the clean start's median) and when the window was first
// drawn in each, to show the recovery does not hold it back.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/bridge/ModelChangeBridge.h"
#include "app/shell/QtExecutor.h"
#include "app/views/root/RootText.h"
#include "app/views/root/RootView.h"
#include "bench/Clocks.h"
#include "bench/EventWait.h"
#include "bench/RatioReporter.h"
#include "bench/WholeApplication.h"
#include "kit/removal/RemovalJournal.h"
#include "platform/foundation/Uuid.h"
#include "tests/app/modelkit/ModelTestBench.h"

namespace corvanta {
namespace {

constexpr int junkJournals = 300;
constexpr off_t junkBytes = off_t{64} << 20;
constexpr double goalOverCleanMilliseconds = 300;

void makeJunkJournals(const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (int index = 0; index < junkJournals; ++index) {
        const std::string path = folder + "/" + RemovalJournal::namePrefix + makeUuidString() + RemovalJournal::nameSuffix;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::ftruncate(fd, junkBytes) != 0) std::abort();
        ::close(fd);
    }
}

// A removal killed after its one item reached the Trash.
void makeKilledRemoval(const ModelTestBench& bench) {
    const std::string item = bench.home.path() + "/Library/Preferences/com.example.alpha.plist";
    std::filesystem::create_directories(bench.home.path() + "/Library/Preferences");
    std::ofstream(item) << "data";
    AnalysisSnapshot snapshot;
    snapshot.id = makeUuidString();
    snapshot.appURL = FileURL::directory(bench.home.path() + "/Applications/Alpha.app");
    snapshot.identity.name = "Alpha";
    auto journal = RemovalJournal::start(bench.supportFolder(), makeUuidString(), snapshot, Date{});
    journal->recordIntent(FileURL::file(item));
    std::filesystem::rename(item, bench.trashFolder() + "/com.example.alpha.plist");
}

struct Start {
    double seconds = 0;
    double drawnSeconds = 0;
};

// From the model's start to a drawn window and a history holding `records` records.
Start startUp(const ModelTestBench& bench, std::size_t records) {
    auto environment = bench.environment();
    environment.executor = std::make_shared<QtExecutor>();
    QElapsedTimer timer;
    timer.start();
    auto model = std::make_unique<AppModel>(bench.dependencies(), environment);
    ModelChangeBridge bridge(*model);
    RootView view(*model, bridge);
    PaintCounter painted;
    view.installEventFilter(&painted);
    view.resize(1180, 760);
    view.show();
    Start start;
    const bool started = waitUntil(
        [&] {
            if (painted.paints > 0 && start.drawnSeconds == 0) start.drawnSeconds = double(timer.nsecsElapsed()) / 1e9;
            if (painted.paints == 0 || model->historyRecords().size() < records) return false;
            start.seconds = double(timer.nsecsElapsed()) / 1e9;
            return true;
        },
        std::chrono::minutes(1));
    if (!started) std::abort();
    return start;
}

struct Starts {
    std::vector<double> seconds;
    std::vector<double> drawnSeconds;
};
Starts clean;
Starts withJunk;

void run(benchmark::State& state, bool junk, Starts& starts) {
    for (auto _ : state) {
        ModelTestBench bench;
        bench.defaults->setBool(AppModel::onboardedKey, true);
        if (junk) {
            makeJunkJournals(bench.supportFolder());
            makeKilledRemoval(bench);
        }
        const Start start = startUp(bench, junk ? 1 : 0);
        state.SetIterationTime(start.seconds);
        starts.seconds.push_back(start.seconds);
        starts.drawnSeconds.push_back(start.drawnSeconds);
    }
}

void BM_CleanStart(benchmark::State& state) { run(state, false, clean); }
void BM_StartWith300JunkJournals(benchmark::State& state) { run(state, true, withJunk); }

BENCHMARK(BM_CleanStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWith300JunkJournals)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    using namespace corvanta;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    {
        // Warms fonts and styles.
        ModelTestBench bench;
        startUp(bench, 0);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    reporter.run({{"BM_StartWith300JunkJournals", "BM_CleanStart"}});
    const double cleanMilliseconds = median(clean.seconds) * 1000;
    std::printf("clean start: %.0f ms (median)\n", cleanMilliseconds);
    reporter.printTime("BM_StartWith300JunkJournals", cleanMilliseconds + goalOverCleanMilliseconds);
    reporter.printRatio("BM_StartWith300JunkJournals", "BM_CleanStart");
    std::printf("window first drawn: clean start %.0f ms, with junk journals %.0f ms (medians)\n",
                median(clean.drawnSeconds) * 1000, median(withJunk.drawnSeconds) * 1000);
    benchmark::Shutdown();
    return 0;
}
