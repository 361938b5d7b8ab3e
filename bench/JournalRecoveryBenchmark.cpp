// Starts the main window offscreen, with the application's own executor, over a home whose state
// folder holds 300 sparse 64 MiB junk journals and the journal of one killed removal, and times it
// from the model's start until the window is drawn and the recovered record is in the history. The
// same start over a clean home (no journal at all) is the baseline. Prints the start with
// junk against its goal (at most 0.3 s over the clean start's median) and when the window was first
// drawn in each, to show the recovery does not hold it back.
//
// Then the start after a removal killed once every item of it was in the Trash: 150,000 items, and
// 90,000 items with 200-character names. Timed from the model's start until the history holds every
// moved item once under the removal's one record and no journal is left; beside it, in the same run,
// one plain load and one save of the resulting history by one store, the yardstick (goal: the
// recovery at most twice that pair). Prints the process's peak memory meanwhile, less what it held
// at the model's start, against the history file (goal: at most three times it), and the longest
// the window's thread went between two ticks of a 5 ms timer from the first frame on (goal: at most
// 100 ms; beside it, the same over an idle second after).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <vector>

#include "app/bridge/ModelChangeBridge.h"
#include "app/shell/QtExecutor.h"
#include "app/views/root/RootText.h"
#include "app/views/root/RootView.h"
#include "bench/Clocks.h"
#include "bench/EventWait.h"
#include "bench/PeakMemory.h"
#include "bench/RatioReporter.h"
#include "bench/TickGaps.h"
#include "bench/WholeApplication.h"
#include "kit/history/HistoryStore.h"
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

ModelEnvironment onQtExecutor(const ModelTestBench& bench) {
    auto environment = bench.environment();
    environment.executor = std::make_shared<QtExecutor>();
    return environment;
}

// The model and its window as the application makes them, timed from before the model is made.
struct StartedWindow {
    explicit StartedWindow(const ModelTestBench& bench)
        : model(std::make_unique<AppModel>(bench.dependencies(), onQtExecutor(bench))), bridge(*model), view(*model, bridge) {
        view.resize(1180, 760);
    }
    double seconds() const { return double(timer.nsecsElapsed()) / 1e9; }

    QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    std::unique_ptr<AppModel> model;
    ModelChangeBridge bridge;
    RootView view;
};

// From the model's start to a drawn window and a history holding `records` records.
Start startUp(const ModelTestBench& bench, std::size_t records) {
    StartedWindow window(bench);
    PaintCounter painted;
    window.view.installEventFilter(&painted);
    window.view.show();
    Start start;
    const bool started = waitUntil(
        [&] {
            if (painted.paints > 0 && start.drawnSeconds == 0) start.drawnSeconds = window.seconds();
            if (painted.paints == 0 || window.model->historyRecords().size() < records) return false;
            start.seconds = window.seconds();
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

// A removal of `items` cache files whose names are `nameLength` characters long, killed once all of
// them were in the Trash: the journal holds every intent and every done line. Its record id.
std::string makeLargeKilledRemoval(const ModelTestBench& bench, std::size_t items, std::size_t nameLength) {
    const std::string folder = bench.home.path() + "/Library/Caches/com.example.large";
    std::filesystem::create_directories(folder);
    AnalysisSnapshot snapshot;
    snapshot.id = makeUuidString();
    snapshot.appURL = FileURL::directory(bench.home.path() + "/Applications/Large.app");
    snapshot.identity.name = "Large";
    std::vector<FileURL> urls;
    for (std::size_t index = 0; index < items; ++index) {
        std::string name = "item-" + std::to_string(index) + "-";
        name.resize(std::max(nameLength, name.size()), 'x');
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) std::abort();
        ::close(fd);
        FileFinding finding;
        finding.id = makeUuidString();
        finding.url = FileURL::file(path);
        finding.kind = FindingKind::cache;
        finding.confidence = FindingConfidence::safeToRemove;
        finding.diskIdentity = DiskIdentity::current(finding.url);
        snapshot.findings.push_back(finding);
        urls.push_back(finding.url);
    }
    const std::string recordID = makeUuidString();
    auto journal = RemovalJournal::start(bench.supportFolder(), recordID, snapshot, Date{});
    if (!journal) std::abort();
    // In batches, each synced once, as the helper's are: a sync per item would take the disk minutes.
    for (std::size_t first = 0; first < urls.size(); first += 1000) {
        const auto last = urls.begin() + static_cast<std::ptrdiff_t>(std::min(urls.size(), first + 1000));
        journal->recordBatch(std::vector<FileURL>(urls.begin() + static_cast<std::ptrdiff_t>(first), last));
    }
    for (const auto& url : urls) {
        const std::string trashed = bench.trashFolder() + "/" + url.lastPathComponent();
        std::filesystem::rename(url.path, trashed);
        journal->recordMove(TrashOperation{.id = makeUuidString(),
                                           .originalURL = url,
                                           .trashedURL = FileURL::file(trashed),
                                           .succeeded = true,
                                           .errorDescription = std::nullopt,
                                           .failureReason = std::nullopt});
    }
    return recordID;
}

bool journalsLeft(const ModelTestBench& bench) {
    for (const auto& entry : std::filesystem::directory_iterator(bench.supportFolder()))
        if (entry.path().filename().string().starts_with(RemovalJournal::namePrefix)) return true;
    return false;
}

// One record of the removal, as long as the whole removal: cheap enough to ask between ticks.
bool removalRecordedAtLength(const AppModel& model, const std::string& recordID, std::size_t items) {
    const auto& records = model.historyRecords();
    return records.size() == 1 && records[0].id == recordID && records[0].operations.size() == items &&
           records[0].preRemovalSnapshot.findings.size() == items;
}

// The whole removal under its one record, each item once.
bool wholeRemovalRecorded(const AppModel& model, const std::string& recordID, std::size_t items) {
    if (!removalRecordedAtLength(model, recordID, items)) return false;
    const auto& records = model.historyRecords();
    std::unordered_set<std::string> origins;
    for (const auto& operation : records[0].operations)
        if (operation.succeeded) origins.insert(operation.originalURL.path);
    return origins.size() == items;
}

constexpr double goalOverYardstick = 2;
constexpr double goalPeakOverHistory = 3;
constexpr double goalLongestGapMilliseconds = 100;

struct LargeStart {
    double seconds = 0;
    double peakMegabytes = 0;
    double startMegabytes = 0;  // resident when the model was made
    double journalMegabytes = 0;
    double historyMegabytes = 0;
    double longestGapMilliseconds = 0;
    double idleGapMilliseconds = 0;  // the same over a second after it, with nothing to do
    double loadSeconds = 0;
    double saveSeconds = 0;
};

double ownResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
    return -1;
}

std::string loadAverage() {
    std::string line;
    std::getline(std::ifstream("/proc/loadavg"), line);
    return line;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The yardstick: one store loads the history, then saves it with one small record more.
void timeLoadAndSave(const std::string& historyPath, LargeStart& start) {
    auto began = std::chrono::steady_clock::now();
    HistoryStore store(FileURL::file(historyPath));
    start.loadSeconds = secondsSince(began);
    UninstallRecord small = store.records().at(0);
    small.id = makeUuidString();
    small.operations.resize(1);
    small.preRemovalSnapshot.findings.resize(1);
    began = std::chrono::steady_clock::now();
    if (!store.append(std::move(small))) std::abort();
    start.saveSeconds = secondsSince(began);
}

std::map<std::string, std::vector<LargeStart>> largeStarts;

void runLargeKilledRemoval(benchmark::State& state, const char* name, std::size_t items, std::size_t nameLength) {
    for (auto _ : state) {
        ModelTestBench bench;
        bench.defaults->setBool(AppModel::onboardedKey, true);
        const std::string recordID = makeLargeKilledRemoval(bench, items, nameLength);
        LargeStart start;
        for (const auto& entry : std::filesystem::directory_iterator(bench.supportFolder()))
            if (entry.is_regular_file()) start.journalMegabytes += double(entry.file_size()) / (1 << 20);
        // The peak from here on: the fixture's own memory goes back first.
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        start.startMegabytes = ownResidentMegabytes();
        auto window = std::make_unique<StartedWindow>(bench);
        PaintCounter painted;
        window->view.installEventFilter(&painted);
        window->view.show();
        // From the first frame on: what the window's start itself costs is the clean start's.
        if (!waitUntil([&] { return painted.paints > 0; }, std::chrono::minutes(1))) std::abort();
        TickGaps gaps;
        gaps.start();
        const bool recorded = waitUntil(
            [&] { return !journalsLeft(bench) && removalRecordedAtLength(*window->model, recordID, items); },
            std::chrono::minutes(10));
        start.seconds = window->seconds();
        start.peakMegabytes = double(ownPeakKilobytes()) / 1024;
        start.longestGapMilliseconds = gaps.longestMilliseconds();
        // Each item once: checked on the window's thread, so after its gaps are taken.
        const bool whole = recorded && wholeRemovalRecorded(*window->model, recordID, items);
        {
            TickGaps idle;
            idle.start();
            (void)waitUntil([] { return false; }, std::chrono::seconds(1));
            start.idleGapMilliseconds = idle.longestMilliseconds();
        }
        if (!whole) {
            std::fprintf(stderr, "%s: the removal was not recorded whole\n", name);
            std::abort();
        }
        start.historyMegabytes = double(std::filesystem::file_size(bench.supportFolder() + "/history.json")) / (1 << 20);
        state.SetIterationTime(start.seconds);
        state.counters["peak_MB"] = start.peakMegabytes;
        window.reset();
        timeLoadAndSave(bench.supportFolder() + "/history.json", start);
        largeStarts[name].push_back(start);
    }
}

void BM_StartAfterKilledRemovalOf150000Items(benchmark::State& state) {
    runLargeKilledRemoval(state, "BM_StartAfterKilledRemovalOf150000Items", 150'000, 0);
}
void BM_StartAfterKilledRemovalOf90000LongNamedItems(benchmark::State& state) {
    runLargeKilledRemoval(state, "BM_StartAfterKilledRemovalOf90000LongNamedItems", 90'000, 200);
}

BENCHMARK(BM_StartAfterKilledRemovalOf150000Items)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartAfterKilledRemovalOf90000LongNamedItems)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
    if (!initializeMeasuring(argc, argv)) return 1;
    RatioReporter reporter;
    reporter.run({{"BM_StartWith300JunkJournals", "BM_CleanStart"}});
    const double cleanMilliseconds = median(clean.seconds) * 1000;
    std::printf("clean start: %.0f ms (median)\n", cleanMilliseconds);
    reporter.printTime("BM_StartWith300JunkJournals", cleanMilliseconds + goalOverCleanMilliseconds);
    reporter.printRatio("BM_StartWith300JunkJournals", "BM_CleanStart");
    std::printf("window first drawn: clean start %.0f ms, with junk journals %.0f ms (medians)\n",
                median(clean.drawnSeconds) * 1000, median(withJunk.drawnSeconds) * 1000);
    for (const auto& [name, starts] : largeStarts) {
        for (const LargeStart& start : starts) {
            const double yardstick = start.loadSeconds + start.saveSeconds;
            std::printf("%s: recorded whole, no journal left, in %.2f s (recovery and merge); one load %.2f s + one save "
                        "%.2f s of the result = %.2f s; ratio %.2f (goal <= %.1f)\n",
                        name.c_str(), start.seconds, start.loadSeconds, start.saveSeconds, yardstick,
                        start.seconds / yardstick, goalOverYardstick);
            std::printf("%s: peak memory %.0f MB (%.0f MB resident at the start), history %.1f MB, journal %.1f MB; "
                        "(peak - start) / history %.2f (goal <= %.1f); longest gap between 5 ms ticks %.0f ms "
                        "(goal <= %.0f; idle after it %.0f ms)\n",
                        name.c_str(), start.peakMegabytes, start.startMegabytes, start.historyMegabytes,
                        start.journalMegabytes, (start.peakMegabytes - start.startMegabytes) / start.historyMegabytes,
                        goalPeakOverHistory, start.longestGapMilliseconds, goalLongestGapMilliseconds,
                        start.idleGapMilliseconds);
        }
    }
    std::printf("load average while measured: %s\n", loadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}
