// Analyses one application in a generated home whose Library holds about 200,000 entries, and in
// the same run walks exactly the folders the analysis lists (each search location to its depth)
// with plain lstat calls; prints both times, their ratio (goal: at most 1.5) and the peak memory
// of one analysis run in a child process (goal: under 100 MB). Then runs the orphan scan over the
// same home with 50 installed applications against a plain lstat walk of the folders that scan
// lists (goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "bench/RatioReporter.h"
#include "kit/analysis/AppAnalyzer.h"
#include "kit/analysis/OrphanScanner.h"
#include "testing/BundleBuilder.h"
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
        installInstalledApplications();
    }

    const GeneratedHome& generated() const { return generated_; }
    const AppAnalyzer& analyzer() const { return analyzer_; }
    std::string homeLibrary() const { return generated_.home + "/Library"; }
    std::string systemLibrary() const { return folder_.path() + "/SystemLibrary"; }
    std::string receipts() const { return folder_.path() + "/receipts"; }

    const std::vector<InstalledApplication>& installedApplications() const { return installed_; }

    std::vector<OrphanScanner::Root> orphanRoots() const {
        std::vector<OrphanScanner::Root> roots;
        for (const char* folder : {"Caches", "Preferences", "Containers", "Saved Application State", "HTTPStorages",
                                   "WebKit", "Logs", "LaunchAgents"})
            roots.push_back({FileURL::directory(homeLibrary() + "/" + folder), FindingKind::other});
        return roots;
    }
    std::vector<OrphanScanner::Root> diagnosticRoots() const {
        return {{FileURL::directory(homeLibrary() + "/Logs/DiagnosticReports"), FindingKind::log},
                {FileURL::directory(homeLibrary() + "/Application Support/CrashReporter"), FindingKind::log}};
    }

    std::vector<OrphanGroup> scanOrphans() const {
        const std::vector<AppIdentity> removed{{"Vendor20 App1", "com.vendor20.app1", std::nullopt, std::nullopt, {},
                                                std::nullopt, std::nullopt}};
        return OrphanScanner{}.scan(OrphanScanner::installedBundleIdentifiers(installed_), orphanRoots(), {}, removed,
                                    diagnosticRoots(), {}, std::nullopt, {}, std::nullopt, {}, {});
    }

    AnalysisSnapshot analyze() const {
        const AppIdentity identity{generated_.sampleName, generated_.sampleBundleIdentifier, std::nullopt,
                                   std::nullopt, {}, std::nullopt, std::nullopt};
        return analyzer_.analyze(identity, FileURL::directory(generated_.sampleApplicationPath), {}, {},
                                 FileURL::directory(homeLibrary()), FileURL::directory(systemLibrary()),
                                 FileURL::directory(receipts()));
    }

private:
    // The first 50 generated applications, each with an embedded agent.
    void installInstalledApplications() {
        for (int vendor = 0; vendor < 10; ++vendor) {
            for (int application = 0; application < 5; ++application) {
                const auto identifier = "com.vendor" + std::to_string(vendor) + ".app" + std::to_string(application);
                const auto name = "Vendor" + std::to_string(vendor) + " App" + std::to_string(application);
                const auto path = BundleBuilder(generated_.home + "/Applications/" + name + ".app")
                                      .identifier(identifier)
                                      .name(name)
                                      .build();
                BundleBuilder(path + "/Contents/Library/LoginItems/Agent.app").identifier(identifier + ".agent").build();
                installed_.push_back({FileURL::directory(path), name, identifier});
            }
        }
    }

    TemporaryFolder folder_;
    GeneratedHome generated_;
    AppAnalyzer analyzer_;
    std::vector<InstalledApplication> installed_;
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

// The places inside a bundle where the scan looks for embedded bundles, and those bundles in turn.
std::uint64_t walkEmbeddedSites(const std::string& bundle, int depth) {
    std::uint64_t entries = 0;
    for (const char* site : {"Contents", "Contents/XPCServices", "Contents/PlugIns", "Contents/Frameworks",
                             "Contents/Library/LaunchServices", "Contents/Library/SystemExtensions",
                             "Contents/Library/LoginItems"}) {
        const std::string folder = bundle + "/" + site;
        entries += plainWalk(folder, 1, 1);
        if (depth == 4) continue;
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) continue;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name.ends_with(".app") || name.ends_with(".appex") || name.ends_with(".xpc"))
                entries += walkEmbeddedSites(folder + "/" + entry->d_name, depth + 1);
        }
        ::closedir(dir);
    }
    return entries;
}

// The folders the orphan scan lists: the top level of each root, and the embedded-bundle places
// of each installed application.
std::uint64_t walkOrphanFolders() {
    const auto& w = world();
    std::uint64_t entries = 0;
    for (const auto& roots : {w.orphanRoots(), w.diagnosticRoots()})
        for (const auto& root : roots) entries += plainWalk(root.url.path, 1, 1);
    for (const auto& application : w.installedApplications()) entries += walkEmbeddedSites(application.url.path, 0);
    return entries;
}

void PlainOrphanWalk(benchmark::State& state) {
    std::uint64_t entries = 0;
    for (auto _ : state) {
        entries = walkOrphanFolders();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
}

void OrphanScan(benchmark::State& state) {
    std::size_t groups = 0;
    for (auto _ : state) {
        groups = world().scanOrphans().size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = static_cast<double>(groups);
}

BENCHMARK(PlainLstatWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Analysis)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainOrphanWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OrphanScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("generated Library entries: %zu\n", corvanta::world().generated().libraryEntries);
    corvanta::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("Analysis", "PlainLstatWalk", 1.5);
    reporter.printRatio("OrphanScan", "PlainOrphanWalk", 1.5);
    std::printf("peak memory of one analysis: %.1f MB (goal: under 100 MB)\n", corvanta::analysisPeakMegabytes());
    benchmark::Shutdown();
    return 0;
}
