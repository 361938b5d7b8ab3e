// Times the analysis of one application, the orphan scan and application discovery as the
// application calls them, on generated homes of about 25,000, 100,000 and 400,000 entries, each
// beside a plain walk of the same folders in the same run; the analysis also amid the 500 processes
// of a busy desktop, which its running check looks through. Prints each ratio in processor time (of
// all the program's threads: the analysis reads the process table on a thread of its own) and in
// wall-clock time with its goal, the peak memory of one run of each operation in a child process,
// and a digest of each operation's output so that runs of two builds can be compared.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/PeakMemory.h"
#include "bench/RatioReporter.h"
#include "bench/SleepingProcesses.h"
#include "kit/analysis/AppAnalyzer.h"
#include "kit/analysis/AppDiscoveryService.h"
#include "kit/orphans/OrphanScanner.h"
#include "platform/foundation/ApplicationLocation.h"
#include "testing/EngineOutputText.h"
#include "testing/GeneratedMacHome.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

struct HomeSize {
    const char* label;
    std::size_t entries;
};
constexpr std::array<HomeSize, 3> homeSizes{{{"25k", 25'000}, {"100k", 100'000}, {"400k", 400'000}}};

constexpr double analysisGoal = 1.3;
// Amid 500 processes the analysis also reads the process table, beside the walk: a link of /proc/N/exe
// for each process, which a profile shows 87 % in the kernel (two thirds in readlinkat), about 5 ms of
// processor time whatever the home's size. At 25k that is 0.7 to 0.9 of the walk on top of the
// analysis's own ratio, so the goal there is that floor; from 100k on the table weighs under 1.3.
constexpr double amidProcessesGoalAt25k = 2.2;
// Against listing the same folders without a stat: at 25k the fixed costs of an analysis weigh most, so no goal there.
constexpr double analysisListingGoal = 2.0;
constexpr std::size_t firstSizeWithListingGoal = 1;
constexpr double orphanGoal = 1.5;
constexpr double discoveryGoal = 1.3;
constexpr double memoryGoalMegabytes = 100;
constexpr const char* peakChildFlag = "--peak-child";

// The operations on a home, with its applications as discovery finds them.
class Home {
public:
    Home(std::string home, std::string samplePath) : home_(std::move(home)) {
        use();
        discoveryRoots_ = {FileURL::directory("/Applications"), FileURL::directory(applications()),
                           FileURL::directory("/System/Applications")};
        for (auto& root : AppDiscoveryService::externalApplicationRoots(AppDiscoveryService::mountedVolumeFacts()))
            discoveryRoots_.push_back(std::move(root));
        installed_ = discover();
        for (const auto& application : installed_)
            if (application.url.path == samplePath) sample_ = application;
    }

    const std::string& path() const { return home_; }
    const std::vector<InstalledApplication>& installed() const { return installed_; }
    const InstalledApplication& sample() const { return sample_; }
    std::string library() const { return home_ + "/Library"; }
    std::string applications() const { return home_ + "/Applications"; }

    // The operations read the home folder from the environment, as the application does.
    void use() const { ::setenv("HOME", home_.c_str(), 1); }

    AnalysisSnapshot analyze() const { return analyze(sample_); }
    AnalysisSnapshot analyze(const InstalledApplication& application) const {
        return analyzer_.analyze(application, installed_);
    }

    std::vector<OrphanGroup> scanOrphans() const {
        // One application whose Library items the generator left behind, as the history recalls it.
        const std::vector<AppIdentity> removed{{"Vendor1 App2", "com.vendor1.app2", std::nullopt, std::nullopt, {},
                                                std::nullopt, std::nullopt}};
        return OrphanScanner{}.scan(installed_, removed, {}).groups;
    }

    std::vector<InstalledApplication> discover() const {
        return AppDiscoveryService().includingOwnBundle(ownBundle_).discover();
    }

    // The folders discovery searches, as it finds them.
    const std::vector<FileURL>& discoveryRoots() const { return discoveryRoots_; }

    std::vector<AppAnalyzer::SearchLocation> searchLocations() const {
        return analyzer_.searchLocations(FileURL::directory(library()), FileURL::directory("/Library"));
    }

private:
    std::string home_;
    std::string ownBundle_ = ApplicationLocation::bundlePath(ApplicationLocation::executablePath());
    std::vector<FileURL> discoveryRoots_;
    AppAnalyzer analyzer_;
    std::vector<InstalledApplication> installed_;
    InstalledApplication sample_;
};

// A generated home, removed when dropped.
class World {
public:
    explicit World(std::size_t entries)
        : generated_(generateMacHome(folder_.path(), GeneratedHomeShape::ofAbout(entries))),
          home_(generated_.home, generated_.sampleApplicationPath) {}

    const GeneratedHome& generated() const { return generated_; }
    const Home& home() const { return home_; }

private:
    TemporaryFolder folder_;
    GeneratedHome generated_;
    Home home_;
};

// Generated on first use, so that a filtered run makes only the homes it needs.
const World& world(std::size_t size) {
    static std::map<std::size_t, std::unique_ptr<World>> worlds;
    auto& slot = worlds[size];
    if (!slot) {
        slot = std::make_unique<World>(homeSizes[size].entries);
        // Written out before any timing, so that the kernel's writeback of the new tree runs beside none of it.
        ::sync();
    }
    slot->home().use();
    return *slot;
}

// Lists the folder, lstats every visible entry by its path and descends into folders while above
// the depth limit.
std::uint64_t lstatWalk(const std::string& folder, int depth, int maxDepth) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::uint64_t entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        ++entries;
        if (depth < maxDepth && S_ISDIR(info.st_mode)) entries += lstatWalk(path, depth + 1, maxDepth);
    }
    ::closedir(dir);
    return entries;
}

// The same folders listed, with the entry types the listing gives and no lstat.
std::uint64_t listingWalk(const std::string& folder, int depth, int maxDepth) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::uint64_t entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        ++entries;
        if (depth < maxDepth && entry->d_type == DT_DIR)
            entries += listingWalk(folder + "/" + entry->d_name, depth + 1, maxDepth);
    }
    ::closedir(dir);
    return entries;
}

std::uint64_t walkSearchLocations(const Home& w, bool withLstat) {
    std::uint64_t entries = 0;
    for (const auto& location : w.searchLocations())
        entries += withLstat ? lstatWalk(location.url.path, 1, location.maxDepth)
                             : listingWalk(location.url.path, 1, location.maxDepth);
    return entries;
}

// A folder's visible entries, each lstat'ed by its path: name and whether it is a folder.
std::vector<std::pair<std::string, bool>> lstatListing(const std::string& folder) {
    std::vector<std::pair<std::string, bool>> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return entries;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        struct stat info {};
        if (::lstat((folder + "/" + entry->d_name).c_str(), &info) == 0)
            entries.emplace_back(entry->d_name, S_ISDIR(info.st_mode));
    }
    ::closedir(dir);
    return entries;
}

bool isEmbeddedPackage(std::string_view name) {
    for (const std::string_view extension : {".app", ".appex", ".xpc", ".bundle", ".plugin", ".framework"})
        if (name.ends_with(extension)) return true;
    return false;
}

std::uint64_t walkEmbeddedBundle(const std::string& bundle, int depth);

// Lists `folder` and the sites below it that its listing shows, each once, and the bundles in those sites.
std::uint64_t walkSites(const std::string& folder, std::initializer_list<std::string_view> sites, int depth) {
    const auto top = lstatListing(folder);
    std::uint64_t entries = top.size();
    for (const std::string_view site : sites) {
        const auto first = site.substr(0, site.find('/'));
        if (std::none_of(top.begin(), top.end(), [&](const auto& entry) { return entry.second && entry.first == first; }))
            continue;
        const std::string siteFolder = folder + "/" + std::string(site);
        for (const auto& [name, isFolder] : lstatListing(siteFolder)) {
            ++entries;
            if (isFolder && isEmbeddedPackage(name)) entries += walkEmbeddedBundle(siteFolder + "/" + name, depth + 1);
        }
    }
    return entries;
}

// The folders the orphan scan lists inside a bundle, each listed once: an application-shaped
// bundle's Contents and its nested sites; a framework's current version and its sites.
std::uint64_t walkEmbeddedBundle(const std::string& bundle, int depth) {
    if (depth > 4) return 0;
    if (bundle.ends_with(".framework"))
        return walkSites(bundle + "/Versions/Current", {"XPCServices", "PlugIns", "Library/LaunchServices"}, depth);
    return walkSites(bundle + "/Contents",
                     {"XPCServices", "PlugIns", "Frameworks", "Library/LaunchServices", "Library/SystemExtensions",
                      "Library/LoginItems"},
                     depth);
}

// The folders the orphan scan lists: the top level of each Library root, and the embedded-bundle
// places of each installed application.
std::uint64_t walkOrphanFolders(const Home& w) {
    std::uint64_t entries = 0;
    for (const char* folder : {"Caches", "Preferences", "Containers", "Saved Application State", "HTTPStorages",
                               "WebKit", "Logs", "LaunchAgents", "Logs/DiagnosticReports",
                               "Application Support/CrashReporter"})
        entries += lstatWalk(w.library() + "/" + folder, 1, 1);
    for (const auto& application : w.installed()) entries += walkEmbeddedBundle(application.url.path, 0);
    return entries;
}

std::size_t readWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[65536];
    std::size_t total = 0;
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<std::size_t>(n);
    ::close(fd);
    return total;
}

// Discovery's folders to three levels, bundles not entered, and each bundle's Info.plist read.
std::uint64_t walkApplications(const std::string& folder, int level) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::uint64_t entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        ++entries;
        if (std::string_view(entry->d_name).ends_with(".app")) entries += readWhole(path + "/Contents/Info.plist") > 0;
        else if (level + 1 < 3) entries += walkApplications(path, level + 1);
    }
    ::closedir(dir);
    return entries;
}

using Operation = std::function<std::size_t(const Home&)>;

void registerPair(const std::string& name, const std::string& baseline, std::size_t size, const Operation& measured,
                  const Operation& walk) {
    for (const auto& [benchmarkName, operation] : {std::pair{name, measured}, std::pair{baseline, walk}}) {
        benchmark::RegisterBenchmark((benchmarkName + "/" + homeSizes[size].label).c_str(),
                                     [size, operation](benchmark::State& state) {
                                         const World& w = world(size);
                                         std::size_t count = 0;
                                         for (auto _ : state) {
                                             count = operation(w.home());
                                             benchmark::DoNotOptimize(count);
                                         }
                                         state.counters["items"] = static_cast<double>(count);
                                         state.counters["homeEntries"] = static_cast<double>(w.generated().entries);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->MinTime(1.0);
    }
}

struct Measured {
    std::string name;
    Operation run;
    std::function<std::string(const Home&)> output;  // the output's text, for the digest
};

const std::vector<Measured>& measuredOperations() {
    static const std::vector<Measured> operations{
        {"Analysis", [](const Home& w) { return w.analyze().findings.size(); },
         [](const Home& w) { return EngineOutputText{w.path()}.analysis(w.analyze()); }},
        {"OrphanScan", [](const Home& w) { return w.scanOrphans().size(); },
         [](const Home& w) { return EngineOutputText{w.path()}.orphanGroups(w.scanOrphans()); }},
        {"Discovery", [](const Home& w) { return w.discover().size(); },
         [](const Home& w) { return EngineOutputText{w.path()}.applications(w.discover()); }},
    };
    return operations;
}

void registerBenchmarks() {
    const auto& operations = measuredOperations();
    for (std::size_t size = 0; size < homeSizes.size(); ++size) {
        registerPair("Analysis", "AnalysisLstatWalk", size, operations[0].run,
                     [](const Home& w) { return walkSearchLocations(w, true); });
        benchmark::RegisterBenchmark((std::string("AnalysisListingWalk/") + homeSizes[size].label).c_str(),
                                     [size](benchmark::State& state) {
                                         const Home& w = world(size).home();
                                         for (auto _ : state) benchmark::DoNotOptimize(walkSearchLocations(w, false));
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->MinTime(1.0);
        benchmark::RegisterBenchmark((std::string("AnalysisAmidProcesses/") + homeSizes[size].label).c_str(),
                                     [size](benchmark::State& state) {
                                         const Home& w = world(size).home();
                                         const SleepingProcesses processes;
                                         for (auto _ : state) benchmark::DoNotOptimize(w.analyze().findings.size());
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->MinTime(1.0);
        registerPair("OrphanScan", "OrphanWalk", size, operations[1].run, walkOrphanFolders);
        registerPair("Discovery", "DiscoveryWalk", size, operations[2].run,
                     [](const Home& w) {
                         std::uint64_t entries = 0;
                         for (const auto& root : w.discoveryRoots()) entries += walkApplications(root.path, 0);
                         return entries;
                     });
    }
}

// The peak resident memory, in megabytes, of a fresh process of this program that runs the
// operation once on the home (see main), discovery of its applications included; negative on failure.
double peakMegabytes(const std::string& operation, const World& w) {
    const std::vector<std::string> arguments{"HomeBenchmark", peakChildFlag, operation, w.generated().home,
                                             w.generated().sampleApplicationPath};
    return childPeakMegabytes(arguments);
}

// In the child: runs one operation on an existing home.
int runPeakChild(const std::string& operation, const std::string& home, const std::string& samplePath) {
    const Home h(home, samplePath);
    for (const auto& measured : measuredOperations())
        if (measured.name == operation) {
            measured.run(h);
            std::printf("%ld\n", ownPeakKilobytes());
            return 0;
        }
    return 2;
}

// The analyses of the sample's vendor's applications and of every tenth other one, so that a change
// in how items are shared between applications shows in the digest, not only the sample's findings.
std::string widerAnalysisText(const Home& w, std::size_t& analysed) {
    const auto vendor = AppAnalyzer::vendorPrefixes(w.sample().bundleIdentifier, std::nullopt);
    std::string text;
    analysed = 0;
    for (std::size_t index = 0; index < w.installed().size(); ++index) {
        const InstalledApplication& application = w.installed()[index];
        const bool sameVendor = AppAnalyzer::peerSharesVendor(application.bundleIdentifier.value_or(""), vendor);
        if (index % 10 != 0 && !sameVendor) continue;
        text += EngineOutputText{w.path()}.analysis(w.analyze(application));
        ++analysed;
    }
    return text;
}

std::string installedIdentifiersText(const Home& w) {
    std::string text;
    for (const auto& identifier : OrphanScanner::installedBundleIdentifiers(w.installed())) text += identifier + "\n";
    return text;
}

struct Compared {
    RatioReporter::Pair pair;
    std::optional<double> goal;
};

std::vector<Compared> comparisons() {
    std::vector<Compared> compared;
    for (std::size_t size = 0; size < homeSizes.size(); ++size) {
        const std::string label = std::string("/") + homeSizes[size].label;
        compared.push_back({{"Analysis" + label, "AnalysisLstatWalk" + label}, analysisGoal});
        compared.push_back({{"AnalysisAmidProcesses" + label, "AnalysisLstatWalk" + label},
                            size == 0 ? amidProcessesGoalAt25k : analysisGoal});
        compared.push_back({{"Analysis" + label, "AnalysisListingWalk" + label},
                            size >= firstSizeWithListingGoal ? std::optional(analysisListingGoal) : std::nullopt});
        compared.push_back({{"OrphanScan" + label, "OrphanWalk" + label}, orphanGoal});
        compared.push_back({{"Discovery" + label, "DiscoveryWalk" + label}, discoveryGoal});
    }
    return compared;
}

void printSummary(const RatioReporter& reporter) {
    for (const auto& [pair, goal] : comparisons()) reporter.printRatio(pair.measured, pair.baseline, goal);
    for (std::size_t size = 0; size < homeSizes.size(); ++size) {
        for (const auto& operation : measuredOperations()) {
            const std::string name = operation.name + "/" + homeSizes[size].label;
            if (!reporter.ran(name)) continue;
            const World& w = world(size);
            std::printf("peak memory of %s: %.1f MB (goal: under %.0f MB)\n", name.c_str(),
                        peakMegabytes(operation.name, w), memoryGoalMegabytes);
            std::printf("digest of %s: %016llx\n", name.c_str(),
                        static_cast<unsigned long long>(EngineOutputText::digest(operation.output(w.home()))));
            if (operation.name != "Analysis") continue;
            std::size_t analysed = 0;
            const std::uint64_t wider = EngineOutputText::digest(widerAnalysisText(w.home(), analysed));
            std::printf("digest of %s over %zu applications: %016llx\n", name.c_str(), analysed,
                        static_cast<unsigned long long>(wider));
            // The sample does not run among the processes, so this equals the analysis's own digest.
            const std::string amid = std::string("AnalysisAmidProcesses/") + homeSizes[size].label;
            if (!reporter.ran(amid)) continue;
            const SleepingProcesses processes;
            std::printf("digest of %s: %016llx\n", amid.c_str(),
                        static_cast<unsigned long long>(EngineOutputText::digest(operation.output(w.home()))));
        }
        // The generated Library names no embedded bundle's own identifier, so the orphan groups
        // alone would not show a change in the identifiers the scan collects from bundles.
        const std::string identifiersName = std::string("InstalledIdentifiers/") + homeSizes[size].label;
        if (reporter.ran("OrphanScan/" + std::string(homeSizes[size].label)))
            std::printf("digest of %s: %016llx\n", identifiersName.c_str(),
                        static_cast<unsigned long long>(EngineOutputText::digest(installedIdentifiersText(world(size).home()))));
    }
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    // Line by line, so that the figures show before the generated trees are removed at exit.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 5 && std::string_view(argv[1]) == corvanta::peakChildFlag)
        return corvanta::runPeakChild(argv[2], argv[3], argv[4]);
    if (!corvanta::initializeMeasuring(argc, argv)) return 1;
    corvanta::registerBenchmarks();
    corvanta::RatioReporter reporter;
    std::vector<corvanta::RatioReporter::Pair> pairs;
    for (const auto& compared : corvanta::comparisons()) pairs.push_back(compared.pair);
    reporter.run(pairs);
    corvanta::printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
