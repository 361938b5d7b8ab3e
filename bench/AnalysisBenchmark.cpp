// Analyses one application in a generated home whose Library holds about 200,000 entries, and in
// the same run walks exactly the folders the analysis lists (each search location to its depth)
// with plain lstat calls; prints both times, their ratio (goal: at most 1.5) and the peak memory
// of one analysis run in a child process (goal: under 100 MB).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "kit/analysis/AppAnalyzer.h"
#include "testing/GeneratedMacHome.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

class BenchmarkWorld {
public:
    BenchmarkWorld() : generated_(generateMacHome(folder_.path())) {
        ::mkdir(systemLibrary().c_str(), 0755);
        ::mkdir(receipts().c_str(), 0755);
        analyzer_.runningApplications = [] { return std::vector<RunningApplication>{}; };
    }

    const GeneratedHome& generated() const { return generated_; }
    const AppAnalyzer& analyzer() const { return analyzer_; }
    std::string homeLibrary() const { return generated_.home + "/Library"; }
    std::string systemLibrary() const { return folder_.path() + "/SystemLibrary"; }
    std::string receipts() const { return folder_.path() + "/receipts"; }

    AnalysisSnapshot analyze() const {
        const AppIdentity identity{generated_.sampleName, generated_.sampleBundleIdentifier, std::nullopt,
                                   std::nullopt, {}, std::nullopt, std::nullopt};
        return analyzer_.analyze(identity, FileURL::directory(generated_.sampleApplicationPath), {}, {},
                                 FileURL::directory(homeLibrary()), FileURL::directory(systemLibrary()),
                                 FileURL::directory(receipts()));
    }

private:
    TemporaryFolder folder_;
    GeneratedHome generated_;
    AppAnalyzer analyzer_;
};

const BenchmarkWorld& world() {
    static const BenchmarkWorld instance;
    return instance;
}

// Lists the folder, lstats every visible entry by its path and descends into folders while above
// the depth limit: the same folders the analysis lists, with nothing else done.
std::uint64_t plainWalk(const std::string& folder, int depth, int maxDepth) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::uint64_t entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        ++entries;
        if (depth < maxDepth && S_ISDIR(info.st_mode)) entries += plainWalk(path, depth + 1, maxDepth);
    }
    ::closedir(dir);
    return entries;
}

std::uint64_t walkSearchLocations() {
    const auto& w = world();
    std::uint64_t entries = 0;
    for (const auto& location :
         w.analyzer().searchLocations(FileURL::directory(w.homeLibrary()), FileURL::directory(w.systemLibrary())))
        entries += plainWalk(location.url.path, 1, location.maxDepth);
    return entries;
}

void PlainLstatWalk(benchmark::State& state) {
    std::uint64_t entries = 0;
    for (auto _ : state) {
        entries = walkSearchLocations();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
}

void Analysis(benchmark::State& state) {
    std::size_t findings = 0;
    for (auto _ : state) {
        findings = world().analyze().findings.size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
    state.counters["libraryEntries"] = static_cast<double>(world().generated().libraryEntries);
}

BENCHMARK(PlainLstatWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Analysis)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The peak resident memory of a child that runs one analysis, in megabytes; negative on failure.
double analysisPeakMegabytes() {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        world().analyze();
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Keeps each benchmark's mean time per iteration so that main can print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred) times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("generated Library entries: %zu\n", corvanta::world().generated().libraryEntries);
    corvanta::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto analysis = reporter.times.find("Analysis");
    const auto plain = reporter.times.find("PlainLstatWalk");
    if (analysis != reporter.times.end() && plain != reporter.times.end() && plain->second > 0)
        std::printf("Analysis / PlainLstatWalk = %.2f (goal: at most 1.50)\n", analysis->second / plain->second);
    std::printf("peak memory of one analysis: %.1f MB (goal: under 100 MB)\n", corvanta::analysisPeakMegabytes());
    benchmark::Shutdown();
    return 0;
}
