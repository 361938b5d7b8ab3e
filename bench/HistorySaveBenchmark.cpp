// One save of an 11 MB uninstall history (CORVANTA_HISTORY_MIB to change it), two ways:
// - the store's own append, as the window's thread made it before the history had its worker:
//   the time it takes is what a frame waited;
// - through the model, with the application's executor and the history view shown on X
//   (DISPLAY, else an Xvfb of its own, else offscreen; QT_QPA_PLATFORM overrides):
//   the main thread's processor time from the save until the view shows the new record, and the
//   longest gap between two ticks of a 5 ms timer meanwhile (goal: no frame waits on the save,
//   so the gap stays near the idle one, printed beside it).
// Also the JSON reader on history files of 16 and 64 MiB of nested arrays (goal: refused in
// milliseconds).
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/bridge/ModelChangeBridge.h"
#include "app/shell/QtExecutor.h"
#include "app/views/history/HistoryView.h"
#include "bench/GeneratedHistory.h"
#include "bench/TickGaps.h"
#include "bench/XDisplay.h"
#include "kit/history/HistoryStore.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"
#include "tests/app/modelkit/AppModelTestAccess.h"
#include "tests/app/modelkit/ModelTestBench.h"

namespace corvanta {
namespace {

std::size_t targetBytes() {
    const char* mib = std::getenv("CORVANTA_HISTORY_MIB");
    return static_cast<std::size_t>(mib ? std::atoi(mib) : 11) << 20;
}

// Records until the file holds the target size.
void writeHistory(const std::string& path) {
    std::vector<UninstallRecord> records;
    std::size_t bytes = 0;
    while (bytes < targetBytes()) {
        UninstallRecord record = generatedRecord(0);
        bytes += Json(record).dump(2).size();
        records.push_back(std::move(record));
    }
    if (!createDirectories(paths::deletingLastPathComponent(path))) std::abort();
    if (!writeFileAtomically(path, Json(records).dump(2))) std::abort();
}

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Serves the event loop until `done` holds (checked after every change the model announces), or
// the deadline passes.
template <typename Condition>
void serveUntil(ModelChangeBridge& bridge, Condition done) {
    if (done()) return;
    QEventLoop loop;
    QObject::connect(&bridge, &ModelChangeBridge::changed, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(std::chrono::minutes(2), &loop, [] { std::abort(); });
    loop.exec();
}

struct Measured {
    double workerSeconds = 0;       // the store's own save
    double mainSeconds = 0;         // the main thread's processor time through the model
    double longestGapMs = 0;        // between timer ticks during the save through the model
    double idleGapMs = 0;           // the same with nothing to do
};
Measured measured;

void BM_StoreSaveOnTheCallingThread(benchmark::State& state) {
    ModelTestBench bench;
    const std::string path = bench.supportFolder() + "/history.json";
    writeHistory(path);
    HistoryStore store{FileURL::file(path)};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!store.append(generatedRecord(0))) std::abort();
        measured.workerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(measured.workerSeconds);
    }
    state.counters["records"] = double(store.records().size());
}

void BM_SaveThroughTheModel(benchmark::State& state) {
    ModelTestBench bench;
    writeHistory(bench.supportFolder() + "/history.json");
    auto environment = bench.environment();
    environment.executor = std::make_shared<QtExecutor>();
    auto model = std::make_unique<AppModel>(bench.dependencies(), environment);
    ModelChangeBridge bridge(*model);
    HistoryView view(*model, bridge);
    view.resize(760, 620);
    view.show();
    serveUntil(bridge, [&] { return !model->historyRecords().empty() && !model->isWorking(); });
    TickGaps gaps;
    gaps.start();
    QEventLoop idle;
    QTimer::singleShot(500, &idle, &QEventLoop::quit);
    idle.exec();
    measured.idleGapMs = gaps.longestMilliseconds();

    for (auto _ : state) {
        const std::size_t before = model->historyRecords().size();
        const UninstallRecord record = generatedRecord(0);
        gaps.start();
        const double mainStart = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        AppModelTestAccess::appendToHistory(*model, record);
        serveUntil(bridge, [&] {
            return model->historyRecords().size() > before &&
                   view.findChild<QWidget*>(QString::fromStdString("history.record." + record.id)) != nullptr;
        });
        measured.mainSeconds = threadSeconds() - mainStart;
        measured.longestGapMs = gaps.longestMilliseconds();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

std::string nestedArrays(std::size_t bytes) { return std::string(bytes / 2, '[') + std::string(bytes / 2, ']'); }

void BM_NestedArrayHistoryRefused(benchmark::State& state) {
    const std::string text = nestedArrays(std::size_t(state.range(0)) << 20);
    for (auto _ : state) {
        auto records = decodeJsonArray<UninstallRecord>(text, text.size());
        if (records) std::abort();
        benchmark::DoNotOptimize(records);
    }
}

BENCHMARK(BM_StoreSaveOnTheCallingThread)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveThroughTheModel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedArrayHistoryRefused)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    using namespace corvanta;
    const BenchDisplay display;
    const bool forced = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!forced) qputenv("QT_QPA_PLATFORM", display.platform());
    QApplication application(argc, argv);
    std::printf("drawing on %s\n", forced ? "the platform QT_QPA_PLATFORM names" : display.description().c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("one save of a %zu MiB history: on the calling thread %.0f ms (what a frame waited before); "
                "through the model, main thread %.1f ms of processor time, longest gap between 5 ms ticks "
                "%.1f ms (idle: %.1f ms)\n",
                targetBytes() >> 20, measured.workerSeconds * 1000, measured.mainSeconds * 1000,
                measured.longestGapMs, measured.idleGapMs);
    benchmark::Shutdown();
    return 0;
}
