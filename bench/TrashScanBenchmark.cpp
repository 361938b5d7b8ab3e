// Scans generated Trash folders as the Trash manager does, and arranges the rows as it first shows
// them: three of ordinary shape (projects, archives and documents holding about 25,000, 100,000 and
// 400,000 files), two holding 50,000 and 100,000 items directly (a tenth of them small folders), and
// two holding 50,000 and 100,000 plain files directly, where the cost of each row weighs most; each
// with a .DS_Store of their put-back records. In the same run it walks each tree with plain lstat
// calls (by path, and relative to directory descriptors); prints the ratios of the scan to each walk
// in processor and wall-clock time. The repeated scans reuse memory the first one faulted in, so it
// also times the first scan of a fresh process against the bare walk (relative to descriptors) of
// the same Trash in another fresh process, back to back in each round, as the first click on the
// Trash meets it; the time goal is judged on the wall-clock time of these first scans. The same
// pairs run again with both processes held to one processor and to two (the first of those this
// program may use), as on a small machine or in a container. Prints the peak memory of one scan in
// a child process, and a digest of the rows so that runs of two builds can be compared.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "bench/Clocks.h"
#include "bench/GeneratedTrash.h"
#include "bench/PeakMemory.h"
#include "bench/RatioReporter.h"
#include "bench/SelfProcess.h"
#include "bench/TrashWalk.h"
#include "kit/trash/LeftoverArranger.h"
#include "kit/trash/LeftoversScanner.h"
#include "testing/EngineOutputText.h"

namespace corvanta {
namespace {

constexpr std::array<TrashShape, 7> trashShapes{{
    {"25k", 200, 120, 2, 100},
    {"100k", 500, 500, 2, 100},
    {"400k", 500, 2'000, 2, 100},
    {"50kItems", 45'000, 5'000, 1, 2},
    {"100kItems", 90'000, 10'000, 1, 2},
    {"50kFiles", 50'000, 0, 0, 0},
    {"100kFiles", 100'000, 0, 0, 0},
}};

constexpr double memoryGoalMegabytes = 100;

// The processors the first scan and its walk are held to (0: all this program may use), with the
// goal for each.
struct Holding {
    unsigned processors;
    double timeGoal;
};
constexpr std::array<Holding, 3> holdings{{{0, 1.3}, {1, 1.5}, {2, 1.2}}};

// "FirstScan", or "FirstScanOn2" for a scan held to two processors.
std::string firstContactName(bool scan, unsigned processors) {
    return std::string(scan ? "FirstScan" : "FirstWalk") + (processors > 0 ? "On" + std::to_string(processors) : "");
}

// Holds this process (and the threads it starts) to the first `processors` it may run on; false when
// it may not run on that many.
bool holdTo(unsigned processors) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < static_cast<int>(processors))
        return false;
    cpu_set_t held;
    CPU_ZERO(&held);
    for (int processor = 0, kept = 0; processor < CPU_SETSIZE && kept < static_cast<int>(processors); ++processor)
        if (CPU_ISSET(processor, &allowed)) {
            CPU_SET(processor, &held);
            ++kept;
        }
    return ::sched_setaffinity(0, sizeof held, &held) == 0;
}

// The Trash manager's scan of the home's Trash.
LeftoversScanState scanTrashOf(const std::string& home) {
    const std::vector<TrashLocator::Root> roots = {{home + "/.Trash", "/", true}};
    return LeftoversScanner::scan({}, roots, std::chrono::system_clock::now(), home, Calendar::current());
}

// The scan followed by the arrangement that the Trash manager shows first (by size, larger first),
// which the user waits for as well; the number of rows shown.
std::size_t showTrashOf(const std::string& home) {
    const LeftoversScanState state = scanTrashOf(home);
    return LeftoverArranger::arrangedPositions(state.result.rows, "", LeftoverSortKey::size,
                                               LeftoverSortDirection::descending)
        .size();
}

// Generated on first use, so that a filtered run makes only the Trash folders it needs.
const GeneratedTrash& generatedTrash(std::size_t shape) {
    static std::map<std::size_t, std::unique_ptr<GeneratedTrash>> trashes;
    auto& slot = trashes[shape];
    if (!slot) {
        slot = std::make_unique<GeneratedTrash>(trashShapes[shape]);
        // Written out before any timing, so that the kernel's writeback of the new tree runs beside none of it.
        ::sync();
    }
    return *slot;
}

// The first scan of a fresh process, as the application's first click on the Trash meets it (the
// repeated scans above reuse memory the first one faulted in), and the bare walk of the same Trash in
// a fresh process: the wall-clock and processor time and page faults of each, one pair per round;
// by the holding and the shape's label.
struct FirstContact {
    std::vector<double> scanWall, scanProcessor, scanFaults, walkWall, walkProcessor, walkFaults;
};
std::map<std::pair<const Holding*, std::string>, FirstContact> firstContacts;

constexpr const char* firstScanFlag = "--first-scan";
constexpr const char* firstWalkFlag = "--first-walk";

// Page faults the process has taken that needed no reading (mostly memory touched for the first time).
double minorFaults() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// The child's side: prints the wall-clock and processor time of one scan (or walk) of the home's
// Trash held to `processors` (0: not held), then what it found and the page faults it took.
int timeFirstContact(bool scan, const std::string& home, unsigned processors) {
    if (processors > 0 && !holdTo(processors)) return 1;
    const double faults = minorFaults();
    const double processor = millisecondsOf(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = millisecondsOf(CLOCK_MONOTONIC);
    const std::size_t found = scan ? showTrashOf(home) : descriptorWalk(home + "/.Trash");
    std::printf("%.3f %.3f %zu %.0f\n", millisecondsOf(CLOCK_MONOTONIC) - wall,
                millisecondsOf(CLOCK_PROCESS_CPUTIME_ID) - processor, found, minorFaults() - faults);
    return found > 0 ? 0 : 1;
}

// Times one scan (or walk) in a fresh process into `times`; false when it failed.
bool firstContactInFreshProcess(bool scan, const std::string& home, unsigned processors, FirstContact& times) {
    const auto output = outputOfSelf(
        {"TrashScanBenchmark", scan ? firstScanFlag : firstWalkFlag, home, std::to_string(processors)});
    std::istringstream fields(output.value_or(""));
    double wallMilliseconds = 0;
    double processorMilliseconds = 0;
    std::size_t found = 0;
    double faults = 0;
    if (!(fields >> wallMilliseconds >> processorMilliseconds >> found >> faults)) return false;
    (scan ? times.scanWall : times.walkWall).push_back(wallMilliseconds);
    (scan ? times.scanProcessor : times.walkProcessor).push_back(processorMilliseconds);
    (scan ? times.scanFaults : times.walkFaults).push_back(faults);
    return true;
}

void registerBenchmarks() {
    for (std::size_t shape = 0; shape < trashShapes.size(); ++shape) {
        const std::string label = std::string("/") + trashShapes[shape].label;
        benchmark::RegisterBenchmark(("PlainLstatWalk" + label).c_str(), [shape](benchmark::State& state) {
            const auto& trash = generatedTrash(shape);
            for (auto _ : state) benchmark::DoNotOptimize(plainWalk(trash.trash()));
        })->Unit(benchmark::kMillisecond)->MinTime(1.0);
        benchmark::RegisterBenchmark(("PlainDescriptorWalk" + label).c_str(), [shape](benchmark::State& state) {
            const auto& trash = generatedTrash(shape);
            for (auto _ : state) benchmark::DoNotOptimize(descriptorWalk(trash.trash()));
        })->Unit(benchmark::kMillisecond)->MinTime(1.0);
        // Each a fresh process; the times are the child's own, kept for the summary.
        for (const Holding& holding : holdings)
            for (const bool scan : {true, false})
                benchmark::RegisterBenchmark((firstContactName(scan, holding.processors) + label).c_str(),
                                             [shape, scan, held = &holding](benchmark::State& state) {
                    const auto& trash = generatedTrash(shape);
                    FirstContact& times = firstContacts[{held, trashShapes[shape].label}];
                    for (auto _ : state)
                        if (!firstContactInFreshProcess(scan, trash.home(), held->processors, times))
                            state.SkipWithError("the fresh process failed (or may not run on that many processors)");
                })->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(("LeftoversScan" + label).c_str(), [shape](benchmark::State& state) {
            const auto& trash = generatedTrash(shape);
            std::size_t rows = 0;
            for (auto _ : state) {
                rows = showTrashOf(trash.home());
                benchmark::DoNotOptimize(rows);
            }
            state.counters["rows"] = static_cast<double>(rows);
        })->Unit(benchmark::kMillisecond)->MinTime(1.0);
    }
}

constexpr const char* peakChildFlag = "--peak-child";

// The peak resident memory, in megabytes, of a fresh process of this program that scans the
// Trash once (see main); negative on failure.
double scanPeakMegabytes(const GeneratedTrash& trash) {
    const std::vector<std::string> arguments{"TrashScanBenchmark", peakChildFlag, trash.home()};
    return childPeakMegabytes(arguments);
}

std::vector<RatioReporter::Pair> comparedPairs() {
    std::vector<RatioReporter::Pair> pairs;
    for (std::size_t shape = 0; shape < trashShapes.size(); ++shape) {
        const std::string label = std::string("/") + trashShapes[shape].label;
        for (const char* baseline : {"PlainLstatWalk", "PlainDescriptorWalk"})
            pairs.push_back({"LeftoversScan" + label, baseline + label});
        for (const Holding& holding : holdings)
            pairs.push_back({firstContactName(true, holding.processors) + label,
                             firstContactName(false, holding.processors) + label});
    }
    return pairs;
}

// "first scan of a fresh process / bare walk: …": the medians of the per-round ratios in both times.
void printFirstContacts() {
    for (const auto& [key, times] : firstContacts) {
        const auto& [holding, label] = key;
        const std::size_t rounds = std::min(times.scanWall.size(), times.walkWall.size());
        if (rounds == 0) continue;
        std::vector<double> wallRatios, processorRatios;
        for (std::size_t round = 0; round < rounds; ++round) {
            wallRatios.push_back(times.scanWall[round] / times.walkWall[round]);
            processorRatios.push_back(times.scanProcessor[round] / times.walkProcessor[round]);
        }
        const double wall = median(wallRatios);
        const double processor = median(processorRatios);
        // The goal is the wait; the scan measures on several threads, so its processor time is shown beside.
        std::printf("%s/%s / %s/%s (fresh processes): wall %.2f (median of %zu; goal: at most %.2f, %s), "
                    "CPU %.2f; scan %.0f ms wall, %.0f ms CPU; bare walk %.0f ms wall, %.0f ms CPU\n",
                    firstContactName(true, holding->processors).c_str(), label.c_str(),
                    firstContactName(false, holding->processors).c_str(), label.c_str(), wall, rounds,
                    holding->timeGoal, wall <= holding->timeGoal ? "met" : "MISSED",
                    processor, median(times.scanWall),
                    median(times.scanProcessor), median(times.walkWall), median(times.walkProcessor));
        std::printf("    page faults: scan %.0f, bare walk %.0f (medians)\n", median(times.scanFaults),
                    median(times.walkFaults));
        std::printf("    each wall:");
        for (const double ratio : wallRatios) std::printf(" %.2f", ratio);
        std::printf("\n");
    }
}

void printSummary(const RatioReporter& reporter) {
    // Repeated scans reuse memory the first one faulted in: shown, but the goal is judged on first scans only.
    for (const auto& pair : comparedPairs())
        if (!pair.measured.starts_with("FirstScan")) reporter.printRatio(pair.measured, pair.baseline);
    printFirstContacts();
    for (std::size_t shape = 0; shape < trashShapes.size(); ++shape) {
        const std::string name = std::string("LeftoversScan/") + trashShapes[shape].label;
        if (!reporter.ran(name)) continue;
        const auto& trash = generatedTrash(shape);
        std::printf("peak memory of %s: %.1f MB (goal: under %.0f MB)\n", name.c_str(), scanPeakMegabytes(trash),
                    memoryGoalMegabytes);
        const std::string rows = EngineOutputText{trash.home()}.leftoverRows(scanTrashOf(trash.home()).result.rows);
        std::printf("digest of %s: %016llx\n", name.c_str(),
                    static_cast<unsigned long long>(EngineOutputText::digest(rows)));
    }
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    // Line by line, so that the figures show before the generated trees are removed at exit.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 4 && (std::string_view(argv[1]) == corvanta::firstScanFlag || std::string_view(argv[1]) == corvanta::firstWalkFlag))
        return corvanta::timeFirstContact(std::string_view(argv[1]) == corvanta::firstScanFlag, argv[2],
                                          static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    if (argc == 3 && std::string_view(argv[1]) == corvanta::peakChildFlag) {
        corvanta::showTrashOf(argv[2]);
        std::printf("%ld\n", corvanta::ownPeakKilobytes());
        return 0;
    }
    if (!corvanta::initializeMeasuring(argc, argv)) return 1;
    corvanta::registerBenchmarks();
    corvanta::RatioReporter reporter;
    reporter.run(corvanta::comparedPairs());
    corvanta::printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
