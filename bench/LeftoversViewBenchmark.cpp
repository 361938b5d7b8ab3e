// Opens the Trash manager on 100,000 items offscreen, sorts it by each key and filters it. Prints the
// time to open the view on rows already scanned against the arrangement the view makes of them (the
// part of its work that cannot be avoided). Then times what the user waits for, on X when a display
// is there (Xvfb started for the run when none is): the first click on the Trash in the sidebar of
// the whole application, each click in a fresh process, from the click to the list drawn and on the
// screen, the Trash scan included, against its goal, with the processor time beside it and a bare
// walk of the same Trash back to back with it; and the memory the click adds to the whole
// application at its peak.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "app/views/trash/LeftoversListModel.h"
#include "app/views/trash/LeftoversListView.h"
#include "app/views/trash/LeftoversView.h"
#include "bench/Clocks.h"
#include "bench/EventWait.h"
#include "bench/GeneratedTrash.h"
#include "bench/ModelScene.h"
#include "bench/RatioReporter.h"
#include "bench/SelfProcess.h"
#include "bench/ShowTiming.h"
#include "bench/TrashWalk.h"
#include "bench/WholeApplication.h"
#include "bench/XDisplay.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

constexpr std::size_t rowCount = 100'000;
constexpr double clickToListGoalMilliseconds = 800;
// Opening adds to the arrangement the texts and paint of the rows on screen, the selection state and
// the controls; none of that grows with the Trash, so it stays within the arrangement's own time.
constexpr double openToArrangementGoal = 2;
// What the Trash manager may add to the whole application at its peak, its 100,000 rows included.
constexpr double memoryGoalMegabytes = 60;
constexpr const char* clickChildFlag = "--click-child";

std::vector<LeftoverRow> generatedRows(const std::string& trashFolder, Date now) {
    static const char* const words[] = {"Report", "photo", "Cache", "build", "Invoice", "backup", "Notes", "Setup"};
    static const char* const symbols[] = {"doc", "folder", "photo", "film", "doc.zipper", "macwindow"};
    static const char* const kinds[] = {"Document", "Folder", "Image", "Movie", "Archive", "Application"};
    static const char* const origins[] = {"~/Downloads", "~/Library/Caches", "~/Desktop", "/Applications"};
    std::vector<LeftoverRow> rows;
    rows.reserve(rowCount);
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (std::size_t index = 0; index < rowCount; ++index) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        LeftoverRow row;
        row.name = std::string(words[seed % 8]) + " " + std::to_string(seed % 100'000) + "." + std::to_string(index);
        row.path = trashFolder + "/" + row.name.str();
        row.kindSymbol = symbols[(seed >> 8) % 6];
        row.kindLabel = kinds[(seed >> 8) % 6];
        if (seed % 17 != 0) row.sizeBytes = std::int64_t(seed % 5'000'000'000ull);
        if (seed % 13 != 0) row.dateTrashed = now - std::chrono::hours(std::int64_t(seed % 20'000));
        if (seed % 3 != 0) row.originalLocation = origins[(seed >> 16) % 4];
        row.isRootOwned = seed % 11 == 0;
        row.triageLane = TriageLane((seed >> 24) % 3);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The model holding the scanned rows, as after a scan; only the model holds them.
struct Scene : ModelScene {
    Scene() {
        AppModelTestAccess::set(model->leftovers, LeftoversScanState::scanned({generatedRows(bench.trashFolder(), bench.executor->now())}));
        QApplication::processEvents();
    }

    const std::vector<LeftoverRow>& rows() const { return model->leftovers().result.rows; }

    std::unique_ptr<LeftoversView> show() const {
        return shown(std::make_unique<LeftoversView>(*model, *bridge), 900, 800);
    }
};

Scene& scene() {
    static Scene shared;
    return shared;
}

// The arrangement the view opens with: positions in the rows, in the first sort order.
void BM_ArrangedPositions(benchmark::State& state) {
    const auto& rows = scene().rows();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LeftoverArranger::arrangedPositions(rows, "", LeftoverSortKey::size, LeftoverSortDirection::descending));
}
BENCHMARK(BM_ArrangedPositions)->Unit(benchmark::kMillisecond);

void BM_OpenTrashView(benchmark::State& state) {
    const Scene& shared = scene();
    timeShowing(state, [&] { return shared.show(); });
}
BENCHMARK(BM_OpenTrashView)->Unit(benchmark::kMillisecond);

void BM_SortTrashView(benchmark::State& state) {
    auto view = scene().show();
    const auto key = leftover_sort::allKeys[std::size_t(state.range(0))];
    state.SetLabel(leftover_sort::label(key));
    for (auto _ : state) {
        view->chooseSortKey(key);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SortTrashView)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_FilterTrashView(benchmark::State& state) {
    auto view = scene().show();
    for (auto _ : state) {
        view->setSearchText(QStringLiteral("photo"));
        QApplication::processEvents();
        view->setSearchText(QString());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FilterTrashView)->Unit(benchmark::kMillisecond);

// The Trash of a clicking process's home: a heavy user's Trash of 100,000 items (documents and
// archives, and a tenth small project folders), and 100,000 plain files, where each row weighs most.
constexpr TrashShape clickedTrashShapes[] = {
    {"100kItems", 90'000, 10'000, 1, 2},
    {"100kFiles", 100'000, 0, 0, 0},
};

// A home per shape, made on first use and written out before any timing, its user onboarded.
const GeneratedTrash& clickedTrash(std::size_t shape) {
    static std::map<std::size_t, std::unique_ptr<GeneratedTrash>> homes;
    auto& home = homes[shape];
    if (!home) {
        home = std::make_unique<GeneratedTrash>(clickedTrashShapes[shape]);
        ::sync();
        ScopedEnvironment user("HOME", home->home());
        WholeApplication::markOnboarded();
    }
    return *home;
}

int sidebarRowOf(const SidebarView& sidebar, SidebarItem::Kind kind) {
    for (int row = 0; row < sidebar.rows().rowCount(); ++row)
        if (const auto item = sidebar.rows().itemAt(row); item && item->kind == kind) return row;
    return -1;
}

// The process's resident memory now, and the peak since the last resetPeakMemory, in kilobytes.
long memoryKilobytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::stol(line.substr(field.size()));
    return -1;
}

// Lets the peak (VmHWM) start again from what the process holds now; false where the kernel does not.
bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

// Notes the first paint of the Trash list that shows the scanned items, seen as it comes, so that
// no paint is missed between two looks.
class ScannedListPaint : public QObject {
public:
    explicit ScannedListPaint(const AppModel& model) : model_(model) {}
    void watch(const LeftoversListView& list) {
        list_ = &list;
        list.viewport()->installEventFilter(this);
    }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && list_ && list_->listModel().rowCount() > 0 &&
            model_.leftovers().kind == LeftoversScanState::Kind::scanned)
            seen = true;
        return false;
    }

private:
    const AppModel& model_;
    const LeftoversListView* list_ = nullptr;
};

// The user's first click on the Trash in a fresh process: starts the whole application over $HOME,
// waits until its window is on screen and idle, clicks the Trash in the sidebar and waits, sleeping
// between events, until the list shows the items, scanned on the click, and has been drawn so and
// put on the screen.
// Prints the wall-clock and processor time (all threads) from the click to the drawn list, the rows
// shown and the memory the click added at its peak; false when any of that fails.
bool clickChild() {
    WholeApplication application;
    if (!application.waitUntilIdle()) return false;
    waitForTheScreen();
    SidebarView& sidebar = application.sidebar();
    const int trashRow = sidebarRowOf(sidebar, SidebarItem::Kind::leftovers);
    if (trashRow < 0) return false;
    const QPoint click = sidebar.list().visualRect(sidebar.rows().index(trashRow)).center();
    const bool peakReset = resetPeakMemory();
    const long before = memoryKilobytes("VmRSS:");

    const double processorStart = millisecondsOf(CLOCK_PROCESS_CPUTIME_ID);
    const double start = millisecondsOf(CLOCK_MONOTONIC);
    QTest::mouseClick(sidebar.list().viewport(), Qt::LeftButton, {}, click);
    ScannedListPaint painted(application.model());
    LeftoversView* view = nullptr;
    const bool shown = waitUntil(
        [&] {
            if (!view && (view = application.root().findChild<LeftoversView*>())) painted.watch(view->list());
            return painted.seen;
        },
        std::chrono::minutes(1));
    if (shown) waitForTheScreen();
    const double drawn = millisecondsOf(CLOCK_MONOTONIC);
    const double processor = millisecondsOf(CLOCK_PROCESS_CPUTIME_ID) - processorStart;
    if (!shown) return false;
    const long peak = memoryKilobytes("VmHWM:");
    const double addedMegabytes = peakReset && before > 0 && peak > 0 ? double(peak - before) / 1024 : -1;
    std::printf("%.3f %.3f %d %.1f %.1f\n", drawn - start, processor, view->list().listModel().rowCount(),
                addedMegabytes, double(peak) / 1024);
    return true;
}

struct Click {
    double wallMilliseconds = 0;
    double processorMilliseconds = 0;
    int rows = 0;
    double addedMegabytes = -1;  // negative when unknown
    double peakMegabytes = 0;
};

// The clicks of each shape, one per round, and the bare walks of the same Trash beside them.
std::map<std::string, std::vector<Click>> clicks;
std::map<std::string, std::vector<double>> walks;

std::optional<Click> clickInFreshProcess(const GeneratedTrash& trash, const char* platform) {
    const auto output = outputOfSelf({"LeftoversViewBenchmark", clickChildFlag, trash.home(), platform});
    if (!output) return std::nullopt;
    std::istringstream fields(*output);
    Click click;
    if (!(fields >> click.wallMilliseconds >> click.processorMilliseconds >> click.rows >> click.addedMegabytes >>
          click.peakMegabytes))
        return std::nullopt;
    return click;
}

const char*& clickPlatform() {
    static const char* platform = "offscreen";
    return platform;
}

void registerClicks() {
    for (std::size_t shape = 0; shape < std::size(clickedTrashShapes); ++shape) {
        const std::string label = clickedTrashShapes[shape].label;
        // Processor time of the clicked process, beside the wall-clock time the user waits.
        benchmark::RegisterBenchmark(("BM_TrashFromClick/" + label).c_str(), [shape, label](benchmark::State& state) {
            const GeneratedTrash& trash = clickedTrash(shape);
            for (auto _ : state) {
                const auto click = clickInFreshProcess(trash, clickPlatform());
                if (!click) {
                    state.SkipWithError("the clicked application did not show the scanned items");
                    break;
                }
                state.SetIterationTime(click->wallMilliseconds / 1e3);
                state.counters["CPU_ms"] = click->processorMilliseconds;
                state.counters["rows"] = click->rows;
                state.counters["added_MB"] = click->addedMegabytes;
                clicks[label].push_back(*click);
            }
        })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
        // The bare walk of the same Trash, back to back with each click.
        benchmark::RegisterBenchmark(("BareWalk/" + label).c_str(), [shape, label](benchmark::State& state) {
            const GeneratedTrash& trash = clickedTrash(shape);
            for (auto _ : state) {
                const double start = millisecondsOf(CLOCK_MONOTONIC);
                benchmark::DoNotOptimize(descriptorWalk(trash.trash()));
                walks[label].push_back(millisecondsOf(CLOCK_MONOTONIC) - start);
            }
        })->Unit(benchmark::kMillisecond)->Iterations(1);
    }
}

std::vector<RatioReporter::Pair> comparedPairs() {
    std::vector<RatioReporter::Pair> pairs{{"BM_OpenTrashView", "BM_ArrangedPositions"}};
    for (const auto& shape : clickedTrashShapes)
        pairs.push_back({std::string("BM_TrashFromClick/") + shape.label, std::string("BareWalk/") + shape.label});
    return pairs;
}

void printClicks(const std::string& platform) {
    for (const auto& [label, measured] : clicks) {
        std::vector<double> wall, processor, added, peak;
        for (const Click& click : measured) {
            wall.push_back(click.wallMilliseconds);
            processor.push_back(click.processorMilliseconds);
            if (click.addedMegabytes >= 0) added.push_back(click.addedMegabytes);
            peak.push_back(click.peakMegabytes);
        }
        const double wallMedian = median(wall);
        std::printf("first click on the Trash of %s, %d rows, on %s: wall %.0f ms (goal: at most %.0f ms, %s), CPU %.0f ms; "
                    "bare walk %.0f ms (medians of %zu fresh processes)\n",
                    label.c_str(), measured.back().rows, platform.c_str(), wallMedian, clickToListGoalMilliseconds,
                    wallMedian <= clickToListGoalMilliseconds ? "met" : "MISSED", median(processor), median(walks[label]),
                    measured.size());
        std::printf("    each wall:");
        for (const double value : wall) std::printf(" %.0f", value);
        std::printf("\n");
        if (added.empty()) {
            std::printf("memory added by the click on %s: unknown (the peak could not be reset)\n", label.c_str());
            continue;
        }
        const double addedMedian = median(added);
        std::printf("memory added by the click on %s: %.1f MB at its peak, the whole process %.1f MB (medians; goal: at "
                    "most %.0f MB added, %s)\n",
                    label.c_str(), addedMedian, median(peak), memoryGoalMegabytes,
                    addedMedian <= memoryGoalMegabytes ? "met" : "MISSED");
    }
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    using namespace corvanta;
    if (argc == 4 && std::string_view(argv[1]) == clickChildFlag) {
        ::setenv("HOME", argv[2], 1);
        ::setenv("QT_QPA_PLATFORM", argv[3], 1);
        QApplication application(argc, argv);
        return clickChild() ? 0 : 1;
    }
    // The clicks draw on X as a user's do; the views measured in this process stay offscreen unless told.
    const BenchDisplay display;
    clickPlatform() = display.platform();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!initializeMeasuring(argc, argv)) return 1;
    // Line by line, so that the figures show before the generated trees are removed at exit.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    registerClicks();
    RatioReporter reporter;
    reporter.run(comparedPairs());
    std::printf("rows: %zu\n", rowCount);
    reporter.printRatio("BM_OpenTrashView", "BM_ArrangedPositions", openToArrangementGoal);
    printClicks(display.description());
    benchmark::Shutdown();
    return 0;
}
