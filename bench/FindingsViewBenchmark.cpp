// Builds the findings list of an analysis of 5,000 findings (grouping, sorting, counts, bands and the
// rows on screen) and sorts it again by another key, offscreen; prints both times against the goal of
// one second, and how each compares with arranging the same findings alone.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <cstdio>
#include <memory>

#include "app/views/findings/FindingsSortBar.h"
#include "app/views/findings/FindingsView.h"
#include "bench/ModelScene.h"
#include "bench/RatioReporter.h"
#include "bench/ShowTiming.h"
#include "kit/analysis/FindingArranger.h"
#include "testing/FindingsFixture.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

constexpr std::size_t findingCount = 5'000;
constexpr double goalMilliseconds = 1000;

struct Scene : ModelScene {
    AnalysisSnapshot snapshot = testing::largeFindingsSnapshot(findingCount);

    Scene() {
        AppModelTestAccess::set(model->snapshot, snapshot);
        QApplication::processEvents();
    }

    std::unique_ptr<FindingsView> show() const {
        return shown(std::make_unique<FindingsView>(*model, *bridge, snapshot, true), 1000, 900);
    }
};

Scene& scene() {
    static Scene shared;
    return shared;
}

void BM_ArrangeOnly(benchmark::State& state) {
    const auto& findings = scene().snapshot.findings;  // the scene is built before the timing starts
    for (auto _ : state) benchmark::DoNotOptimize(FindingArranger::arrange(findings, FindingSortKey::name,
                                                                           FindingSortDirection::ascending));
}
BENCHMARK(BM_ArrangeOnly)->Unit(benchmark::kMillisecond);

void BM_BuildFindingsView(benchmark::State& state) {
    const Scene& shared = scene();
    timeShowing(state, [&] { return shared.show(); });
}
BENCHMARK(BM_BuildFindingsView)->Unit(benchmark::kMillisecond);

void BM_ResortFindingsView(benchmark::State& state) {
    auto view = scene().show();
    const auto items = view->sortBar().menu()->actions();
    int next = 0;
    for (auto _ : state) {
        items[1 + (next++ % 3)]->trigger();  // name, size, date modified in turn
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ResortFindingsView)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (!corvanta::initializeMeasuring(argc, argv)) return 1;
    corvanta::RatioReporter reporter;
    reporter.run({{"BM_BuildFindingsView", "BM_ArrangeOnly"}, {"BM_ResortFindingsView", "BM_ArrangeOnly"}});
    std::printf("findings: %zu\n", corvanta::findingCount);
    reporter.printTime("BM_BuildFindingsView", corvanta::goalMilliseconds);
    reporter.printTime("BM_ResortFindingsView", corvanta::goalMilliseconds);
    reporter.printRatio("BM_BuildFindingsView", "BM_ArrangeOnly", 3);
    reporter.printRatio("BM_ResortFindingsView", "BM_ArrangeOnly", 3);
    benchmark::Shutdown();
    return 0;
}
