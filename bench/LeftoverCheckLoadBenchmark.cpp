// Loads the weekly check's state from a 16 MiB file of legal depth (refused unread), from a file
// of the largest size the store reads, and from one of that size broken at its end; prints each
// load's time and the process's peak resident memory after it (goal: the 16 MiB file in
// milliseconds, the others well under a second).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/PeakMemory.h"
#include "kit/leftover-check/LeftoverCheckStore.h"
#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// A state whose keys fill it to `bytes`, each key as long as a typical Library path.
std::string stateOfSize(std::size_t bytes) {
    std::string text = R"({"schemaVersion":1,"lastCheckedAt":800000000,"reportedKeys":["/h/Library/Caches/com.gone")";
    while (text.size() + 64 < bytes) text += R"(,"/Users/someone/Library/Application Support/com.vendor.application")";
    return text + "]}";
}

void loadFrom(benchmark::State& state, const std::string& bytes) {
    TemporaryFolder folder;
    const LeftoverCheckStore store(FileURL::file(folder.path() + "/leftover-check.json"));
    if (!writeFileAtomically(store.storeURL().path, bytes).ok()) state.SkipWithError("cannot write the state");
    for (auto _ : state) {
        const auto loaded = store.load();
        state.counters["keys"] = static_cast<double>(loaded.reportedKeys ? loaded.reportedKeys->size() : 0);
    }
    state.counters["peakMiB"] = static_cast<double>(ownPeakKilobytes()) / 1024.0;
}

void BM_SixteenMiBRefused(benchmark::State& state) { loadFrom(state, stateOfSize(std::size_t{16} << 20)); }

void BM_LargestReadable(benchmark::State& state) { loadFrom(state, stateOfSize(LeftoverCheckStore::maximumFileBytes)); }

void BM_LargestReadableBrokenAtItsEnd(benchmark::State& state) {
    std::string bytes = stateOfSize(LeftoverCheckStore::maximumFileBytes);
    bytes.back() = ',';
    loadFrom(state, bytes);
}

BENCHMARK(BM_SixteenMiBRefused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestReadable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestReadableBrokenAtItsEnd)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvanta

BENCHMARK_MAIN();
