#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

namespace corvanta {

// Times `show()` building and showing a view, once per iteration; the view's teardown, with the
// events it leaves behind, is left out of the measurement.
template <typename Show>
void timeShowing(benchmark::State& state, const Show& show) {
    for (auto _ : state) {
        auto view = show();
        benchmark::DoNotOptimize(view.get());
        state.PauseTiming();
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

}  // namespace corvanta
