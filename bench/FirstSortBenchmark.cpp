// The first localized sort of a process, which sets up the collation the program orders names by,
// as every launch and every headless check pays it: each of 11 fresh processes sorts 1,000
// application names once and reports the processor and wall-clock time of that sort. Prints the
// medians against the goal (at most 5 ms), and the same for a second sort in the same process, which
// finds the collation set up.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/SelfProcess.h"
#include "platform/text/LocalizedComparison.h"

namespace corvanta {
namespace {

constexpr int runs = 11;
constexpr std::size_t nameCount = 1'000;
constexpr double goalMilliseconds = 5;
constexpr const char* sortFlag = "--sort";

std::vector<std::string> applicationNames() {
    static const char* const words[] = {"Studio", "Pro", "Notes", "Mail", "Photo", "Code", "Sync", "Player"};
    std::vector<std::string> names;
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (std::size_t index = 0; index < nameCount; ++index) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        names.push_back(std::string(words[seed % 8]) + " " + words[(seed >> 8) % 8] + " " + std::to_string(seed % 1000));
    }
    return names;
}

double millisecondsOf(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Sort {
    double processor;
    double wall;
};

Sort timedSort(std::vector<std::string> names) {
    const double processor = millisecondsOf(CLOCK_THREAD_CPUTIME_ID);
    const double wall = millisecondsOf(CLOCK_MONOTONIC);
    text::stableSortByLocalizedName(names, [](const std::string& name) -> std::string_view { return name; });
    return {millisecondsOf(CLOCK_THREAD_CPUTIME_ID) - processor, millisecondsOf(CLOCK_MONOTONIC) - wall};
}

// The sorting process: the first sort, then a second one; prints the four times.
int sortTwice() {
    const std::vector<std::string> names = applicationNames();
    const Sort first = timedSort(names);
    const Sort second = timedSort(names);
    std::printf("%.4f %.4f %.4f %.4f\n", first.processor, first.wall, second.processor, second.wall);
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int measure() {
    std::vector<double> times[4];
    for (int run = 0; run < runs; ++run) {
        const auto output = outputOfSelf({"FirstSortBenchmark", sortFlag});
        std::istringstream fields(output.value_or(""));
        double values[4];
        if (!(fields >> values[0] >> values[1] >> values[2] >> values[3])) {
            std::printf("a sorting process failed\n");
            return 1;
        }
        for (int index = 0; index < 4; ++index) times[index].push_back(values[index]);
    }
    const double processor = median(times[0]);
    const double wall = median(times[1]);
    std::printf("first sort of %zu names: CPU %.2f ms, wall %.2f ms (median of %d; goal: at most %.0f ms, %s)\n",
                nameCount, processor, wall, runs, goalMilliseconds,
                processor <= goalMilliseconds && wall <= goalMilliseconds ? "met" : "MISSED");
    std::printf("second sort of %zu names: CPU %.2f ms, wall %.2f ms (median of %d)\n", nameCount, median(times[2]),
                median(times[3]), runs);
    return 0;
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == corvanta::sortFlag) return corvanta::sortTwice();
    return corvanta::measure();
}
