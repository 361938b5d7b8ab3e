// Opens the Trash manager on 100,000 items offscreen, sorts it by each key and filters it. Prints the
// time the user waits, from the click on the Trash in the whole application's sidebar to the drawn
// list, the Trash scan included, against its goal; the time to open the view on rows already scanned
// against the arrangement the view makes of them (the part of its work that cannot be avoided); and
// the peak memory of a process that shows the view against one that only holds the scanned rows (the
// goal: the view adds at most 60 MB).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "app/views/trash/LeftoversListModel.h"
#include "app/views/trash/LeftoversListView.h"
#include "app/views/trash/LeftoversView.h"
#include "bench/GeneratedTrash.h"
#include "bench/ModelScene.h"
#include "bench/PeakMemory.h"
#include "bench/RatioReporter.h"
#include "bench/ShowTiming.h"
#include "bench/WholeApplication.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

constexpr std::size_t rowCount = 100'000;
// A heavy user's Trash of 100,000 items: documents and archives, and a tenth small project folders.
constexpr TrashShape clickedTrashShape{"100kItems", 90'000, 10'000, 1, 2};
constexpr double clickToListGoalMilliseconds = 800;
// Opening adds to the arrangement the texts and paint of the rows on screen, the selection state and
// the controls; none of that grows with the Trash, so it stays within the arrangement's own time.
constexpr double openToArrangementGoal = 2;
constexpr double memoryGoalMegabytes = 60;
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

// Makes the home of the whole application, whose Trash holds the items, on first use, written out
// before any timing; it is the process's $HOME from then on.
void useClickedTrashHome() {
    struct Home {
        GeneratedTrash trash{clickedTrashShape};
        Home() {
            ::sync();
            ::setenv("HOME", trash.home().c_str(), 1);
            WholeApplication::markOnboarded();
        }
    };
    static const Home home;
}

int sidebarRowOf(const SidebarView& sidebar, SidebarItem::Kind kind) {
    for (int row = 0; row < sidebar.rows().rowCount(); ++row)
        if (const auto item = sidebar.rows().itemAt(row); item && item->kind == kind) return row;
    return -1;
}

// Handles events until the Trash manager lists the scanned items and has been drawn so; the rows
// it shows, none when that does not come within a minute.
std::optional<std::size_t> waitForDrawnTrash(WholeApplication& application) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    PaintCounter painted;
    LeftoversView* view = nullptr;
    int paintsWhenFilled = -1;
    while (paintsWhenFilled < 0 || painted.paints <= paintsWhenFilled) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!view && (view = application.root().findChild<LeftoversView*>()))
            view->list().viewport()->installEventFilter(&painted);
        if (view && paintsWhenFilled < 0 && view->list().listModel().rowCount() > 0 &&
            application.model().leftovers().kind == LeftoversScanState::Kind::scanned)
            paintsWhenFilled = painted.paints;
    }
    view->list().viewport()->removeEventFilter(&painted);
    return std::size_t(view->list().listModel().rowCount());
}

// The user's wait on a started, idle application: from the click on the Trash in the sidebar until
// the list shows the items of the Trash, scanned on the click, and has been drawn so.
void BM_TrashFromClick(benchmark::State& state) {
    useClickedTrashHome();
    std::size_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto application = std::make_unique<WholeApplication>();
        application->waitUntilIdle();
        SidebarView& sidebar = application->sidebar();
        const int trashRow = sidebarRowOf(sidebar, SidebarItem::Kind::leftovers);
        if (trashRow < 0) {
            state.SkipWithError("the sidebar shows no Trash");
            break;
        }
        const QPoint click = sidebar.list().visualRect(sidebar.rows().index(trashRow)).center();
        state.ResumeTiming();
        QTest::mouseClick(sidebar.list().viewport(), Qt::LeftButton, {}, click);
        const auto rows = waitForDrawnTrash(*application);
        state.PauseTiming();
        if (!rows) {
            state.SkipWithError("the Trash manager did not show the scanned items");
            break;
        }
        shown = *rows;
        application.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(shown);
}
// Processor time of all threads, as the scan runs on another; one click per repetition, as each
// needs a fresh application.
BENCHMARK(BM_TrashFromClick)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);

// The child's work: hold the rows, and with `withView` show them, select them all, scroll to the end
// and sort by every key. False unless every row was held and, with the view, shown and selected.
bool peakChild(bool withView) {
    Scene& shared = scene();
    if (shared.rows().size() != rowCount) return false;
    if (!withView) return true;
    auto view = shared.show();
    view->toggleSelectAll();
    view->list().scrollToBottom();
    QApplication::processEvents();
    for (const auto key : leftover_sort::allKeys) {
        view->chooseSortKey(key);
        QApplication::processEvents();
    }
    const auto& shown = view->list().listModel();
    return std::size_t(shown.rowCount()) == rowCount && view->selection().selectedIDs.size() == rowCount;
}

double peakMegabytes(bool withView) {
    return childPeakMegabytes({"LeftoversViewBenchmark", peakChildFlag, withView ? "view" : "rows"});
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == corvanta::peakChildFlag) {
        if (!corvanta::peakChild(std::string_view(argv[2]) == "view")) return 1;
        std::printf("%ld\n", corvanta::ownPeakKilobytes());
        return 0;
    }
    if (!corvanta::initializeMeasuring(argc, argv)) return 1;
    corvanta::RatioReporter reporter;
    reporter.run({{"BM_OpenTrashView", "BM_ArrangedPositions"}});
    std::printf("rows: %zu\n", corvanta::rowCount);
    reporter.printTime("BM_TrashFromClick", corvanta::clickToListGoalMilliseconds);
    reporter.printRatio("BM_OpenTrashView", "BM_ArrangedPositions", corvanta::openToArrangementGoal);
    const double rowsOnly = corvanta::peakMegabytes(false);
    const double withView = corvanta::peakMegabytes(true);
    if (rowsOnly < 0 || withView < 0) {
        std::printf("peak memory: a measuring process failed (goal: at most %.0f MB, MISSED)\n",
                    corvanta::memoryGoalMegabytes);
        benchmark::Shutdown();
        return 1;
    }
    const double added = withView - rowsOnly;
    std::printf("peak memory: rows only %.1f MB, with the view %.1f MB; the view adds %.1f MB (goal: at most %.0f MB, %s)\n",
                rowsOnly, withView, added, corvanta::memoryGoalMegabytes,
                added <= corvanta::memoryGoalMegabytes ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
