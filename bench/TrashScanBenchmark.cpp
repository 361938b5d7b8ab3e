// Scans a generated Trash of 2,000 top-level items holding about 300,000 files, and in the same run
// walks the same tree with plain lstat calls (by path, and relative to directory descriptors);
// prints the times and the ratios of the scan to each walk (goal: at most 1.3).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/RatioReporter.h"
#include "kit/removal/LeftoversScanner.h"
#include "testing/DSStoreWriter.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

constexpr int topLevelFiles = 500;
constexpr int topLevelFolders = 1'500;
constexpr int subfoldersPerFolder = 2;
constexpr int filesPerSubfolder = 100;  // 500 + 1,500 × 2 × 100 = 300,500 files

void makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + path);
}

void makeFile(const std::string& path, std::size_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("create " + path);
    const std::string content(bytes, 'x');
    const bool written = bytes == 0 || ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(bytes);
    ::close(fd);
    if (!written) throw std::runtime_error("write " + path);
}

// A home with a Trash shaped like a heavy user's: projects, archives, documents, with put-back records.
class GeneratedTrash {
public:
    GeneratedTrash() {
        makeFolder(home());
        makeFolder(trash());
        std::vector<DSStoreWriter::Record> records;
        for (int i = 0; i < topLevelFiles; ++i) {
            const std::string name = "Document " + std::to_string(i) + (i % 3 ? ".pdf" : ".zip");
            makeFile(trash() + "/" + name, 1 + (i % 7) * 1000);
            for (auto& record : DSStoreWriter::putBack(name, "Users/u/Documents/", name)) records.push_back(record);
        }
        for (int i = 0; i < topLevelFolders; ++i) {
            const std::string name = "Project " + std::to_string(i);
            const std::string folder = trash() + "/" + name;
            makeFolder(folder);
            for (int s = 0; s < subfoldersPerFolder; ++s) {
                const std::string sub = folder + "/src" + std::to_string(s);
                makeFolder(sub);
                for (int f = 0; f < filesPerSubfolder; ++f)
                    makeFile(sub + "/file" + std::to_string(f) + ".o", f % 10 == 0 ? 100 : 0);
            }
            for (auto& record : DSStoreWriter::putBack(name, "Users/u/Developer/", name)) records.push_back(record);
        }
        makeFile(trash() + "/.DS_Store", 0);
        const std::string bytes = DSStoreWriter::write(records);
        const int fd = ::open((trash() + "/.DS_Store").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0) ::close(fd);
        if (!written) throw std::runtime_error("write .DS_Store");
    }

    std::string home() const { return folder_.path() + "/u"; }
    std::string trash() const { return home() + "/.Trash"; }

private:
    TemporaryFolder folder_;
};

const GeneratedTrash& generatedTrash() {
    static const GeneratedTrash trash;
    return trash;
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

void PlainLstatWalk(benchmark::State& state) {
    const auto& trash = generatedTrash();
    for (auto _ : state) benchmark::DoNotOptimize(plainWalk(trash.trash()));
}

void PlainDescriptorWalk(benchmark::State& state) {
    const auto& trash = generatedTrash();
    for (auto _ : state) benchmark::DoNotOptimize(descriptorWalk(AT_FDCWD, trash.trash().c_str()));
}

void LeftoversScan(benchmark::State& state) {
    const auto& trash = generatedTrash();
    const std::vector<TrashLocator::Root> roots = {{trash.trash(), "/", true}};
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto scanned = LeftoversScanner::scan({}, roots, std::chrono::system_clock::now(), trash.home(),
                                                    Calendar::current());
        rows = scanned.result.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(PlainLstatWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainDescriptorWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LeftoversScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    corvanta::generatedTrash();
    corvanta::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* baseline : {"PlainLstatWalk", "PlainDescriptorWalk"})
        reporter.printRatio("LeftoversScan", baseline, 1.3);
    benchmark::Shutdown();
    return 0;
}
