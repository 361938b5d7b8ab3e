// Fills the Trash manager with 50,000 items offscreen, sorts it by each key and filters it; prints the
// times against arranging the same rows alone, and the peak memory of a process that shows the view
// against one that only holds the rows (the goal: the view adds under 100 MB).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string_view>

#include "app/views/trash/LeftoversListView.h"
#include "app/views/trash/LeftoversView.h"
#include "bench/ModelScene.h"
#include "bench/PeakMemory.h"
#include "bench/RatioReporter.h"
#include "bench/ShowTiming.h"

namespace corvanta {
namespace {

constexpr std::size_t rowCount = 50'000;
constexpr double memoryGoalMegabytes = 100;
constexpr const char* peakChildFlag = "--peak-child";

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
        row.path = trashFolder + "/" + row.name;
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

struct Scene : ModelScene {
    std::vector<LeftoverRow> rows = generatedRows(bench.trashFolder(), bench.executor->now());

    Scene() {
        model->leftovers.set(LeftoversScanState::scanned({rows}));
        QApplication::processEvents();
    }

    std::unique_ptr<LeftoversView> show() const {
        return shown(std::make_unique<LeftoversView>(*model, *bridge), 900, 800);
    }
};

Scene& scene() {
    static Scene shared;
    return shared;
}

void BM_ArrangeOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LeftoverArranger::arrange(scene().rows, "", LeftoverSortKey::size,
                                                           LeftoverSortDirection::descending));
}
BENCHMARK(BM_ArrangeOnly)->Unit(benchmark::kMillisecond);

void BM_FillTrashView(benchmark::State& state) {
    timeShowing(state, [] { return scene().show(); });
}
BENCHMARK(BM_FillTrashView)->Unit(benchmark::kMillisecond);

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

// The child's work: hold the rows, and with `withView` show them, scroll to the end and sort by every key.
void peakChild(bool withView) {
    Scene& shared = scene();
    if (!withView) return;
    auto view = shared.show();
    view->toggleSelectAll();
    view->list().scrollToBottom();
    QApplication::processEvents();
    for (const auto key : leftover_sort::allKeys) {
        view->chooseSortKey(key);
        QApplication::processEvents();
    }
}

double peakMegabytes(bool withView) {
    return childPeakMegabytes({"LeftoversViewBenchmark", peakChildFlag, withView ? "view" : "rows"});
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == corvanta::peakChildFlag) {
        corvanta::peakChild(std::string_view(argv[2]) == "view");
        std::printf("%ld\n", corvanta::ownPeakKilobytes());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    corvanta::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("rows: %zu\n", corvanta::rowCount);
    reporter.printRatio("BM_FillTrashView", "BM_ArrangeOnly", 10);
    const double rowsOnly = corvanta::peakMegabytes(false);
    const double withView = corvanta::peakMegabytes(true);
    std::printf("peak memory: rows only %.1f MB, with the view %.1f MB; the view adds %.1f MB (goal: under %.0f MB)\n",
                rowsOnly, withView, withView - rowsOnly, corvanta::memoryGoalMegabytes);
    benchmark::Shutdown();
    return 0;
}
