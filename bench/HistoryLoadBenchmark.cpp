// Loads a generated uninstall history (CORVANTA_HISTORY_MIB, default 200 MiB of pretty-printed
// JSON, records of 300 findings each) element by element as the store does, then decodes the
// same text through one document of the whole file; prints each load's time and the process's
// peak resident memory after it (goal: the store's load within a few hundred MiB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/GeneratedHistory.h"
#include "kit/history/HistoryStore.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

double peakResidentMiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::size_t targetBytes() {
    const char* mib = std::getenv("CORVANTA_HISTORY_MIB");
    return static_cast<std::size_t>(mib ? std::atoi(mib) : 200) << 20;
}


// One record's text repeated until the file reaches the target size, written piece by piece so
// that making it adds nothing to the peak.
const std::string& historyPath() {
    static TemporaryFolder folder;
    static const std::string path = [] {
        const std::string file = folder.path() + "/history.json";
        const std::string record = Json(generatedRecord(0)).dump(2);
        std::FILE* out = std::fopen(file.c_str(), "w");
        if (!out) std::abort();
        std::fputs("[\n", out);
        for (std::size_t written = 0; written < targetBytes(); written += record.size() + 2) {
            if (written > 0) std::fputs(",\n", out);
            std::fputs(record.c_str(), out);
        }
        std::fputs("\n]", out);
        if (std::fclose(out) != 0) std::abort();
        return file;
    }();
    return path;
}

void BM_StoreLoadsElementByElement(benchmark::State& state) {
    const std::string& path = historyPath();
    for (auto _ : state) {
        const HistoryStore store(FileURL::file(path));
        benchmark::DoNotOptimize(store.records().size());
        state.counters["records"] = static_cast<double>(store.records().size());
    }
    state.counters["peakMiB"] = peakResidentMiB();
}

void BM_WholeDocumentDecode(benchmark::State& state) {
    const std::string text = readFile(historyPath(), std::size_t{1} << 30).value();
    for (auto _ : state) {
        auto records = decodeJson<std::vector<UninstallRecord>>(text, text.size());
        benchmark::DoNotOptimize(records);
    }
    state.counters["peakMiB"] = peakResidentMiB();
}

// The element-by-element load runs first: the peak only grows during a process.
BENCHMARK(BM_StoreLoadsElementByElement)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeDocumentDecode)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvanta

BENCHMARK_MAIN();
