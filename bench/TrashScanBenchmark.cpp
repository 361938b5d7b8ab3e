// Scans generated Trash folders as the Trash manager does, and arranges the rows as it first shows
// them: three of ordinary shape (projects, archives and documents holding about 25,000, 100,000 and
// 400,000 files), two holding 50,000 and 100,000 items directly (a tenth of them small folders), and
// two holding 50,000 and 100,000 plain files directly, where the cost of each row weighs most; each
// with a .DS_Store of their put-back records. In the same run it walks each tree with plain lstat
// calls (by path, and relative to directory descriptors); prints the ratios of the scan to each walk
// in processor and wall-clock time, the peak memory of one scan in a child process, and a digest of
// the rows so that runs of two builds can be compared.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "bench/GeneratedTrash.h"
#include "bench/PeakMemory.h"
#include "bench/RatioReporter.h"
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

constexpr double timeGoal = 1.3;
constexpr double memoryGoalMegabytes = 100;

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

// The plain walk: every entry below the folder lstat'ed by its full path, links not followed.
std::uint64_t plainWalk(const std::string& folder) {
    std::uint64_t entries = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        ++entries;
        if (S_ISDIR(info.st_mode)) entries += plainWalk(path);
    }
    ::closedir(dir);
    return entries;
}

// The same walk relative to directory descriptors (fstatat), as the scan itself measures folders.
std::uint64_t descriptorWalk(int parent, const char* name) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (dir == nullptr) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    std::uint64_t entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::string_view(entry->d_name) == "." || std::string_view(entry->d_name) == "..") continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        ++entries;
        if (S_ISDIR(info.st_mode)) entries += descriptorWalk(::dirfd(dir), entry->d_name);
    }
    ::closedir(dir);
    return entries;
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
            for (auto _ : state) benchmark::DoNotOptimize(descriptorWalk(AT_FDCWD, trash.trash().c_str()));
        })->Unit(benchmark::kMillisecond)->MinTime(1.0);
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
    }
    return pairs;
}

void printSummary(const RatioReporter& reporter) {
    for (const auto& pair : comparedPairs()) reporter.printRatio(pair.measured, pair.baseline, timeGoal);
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
