// The first localized sort of a process, which sets up the collation the program orders names by,
// as every launch and every headless check pays it: in each of several locales, 11 fresh processes
// sort 1,000 application names once and report the processor and wall-clock time of that sort.
// Prints the medians against the goal (at most 5 ms) where the locale's collation lets ASCII names
// be ordered by the quick table, and where it does not, why not (those sorts ask the collator for
// each name, and the goal is not judged); and the same for a second sort in the same process, which
// finds the collation set up.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/Clocks.h"
#include "bench/SelfProcess.h"
#include "platform/text/LocalizedComparison.h"

namespace corvanta {
namespace {

constexpr int runs = 11;
constexpr std::size_t nameCount = 1'000;
constexpr double goalMilliseconds = 5;
constexpr const char* sortFlag = "--sort";
// The root collation, and locales that tailor it: lightly (English, German, French), with letters
// of their own beyond Z (Swedish, Finnish, Norwegian), or joining ASCII letters into one (Danish "aa").
constexpr const char* locales[] = {"C.UTF-8",     "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8",
                                   "sv_SE.UTF-8", "fi_FI.UTF-8", "nb_NO.UTF-8", "da_DK.UTF-8"};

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

// The sorting process, in `locale`: the first sort, then a second one; prints the four times and
// why the quick table is refused ("-" when it is not).
int sortTwice(const char* locale) {
    ::setenv("LC_ALL", locale, 1);
    const std::vector<std::string> names = applicationNames();
    const Sort first = timedSort(names);
    const Sort second = timedSort(names);
    std::printf("%.4f %.4f %.4f %.4f %s\n", first.processor, first.wall, second.processor, second.wall,
                text::asciiOrderRefusal().value_or("-").c_str());
    return 0;
}

// The sorts of one locale; false when a sorting process failed.
bool measure(const char* locale) {
    std::vector<double> times[4];
    std::string refusal;
    for (int run = 0; run < runs; ++run) {
        const auto output = outputOfSelf({"FirstSortBenchmark", sortFlag, locale});
        std::istringstream fields(output.value_or(""));
        double values[4];
        if (!(fields >> values[0] >> values[1] >> values[2] >> values[3])) {
            std::printf("a sorting process in %s failed\n", locale);
            return false;
        }
        std::getline(fields >> std::ws, refusal);
        for (int index = 0; index < 4; ++index) times[index].push_back(values[index]);
    }
    const double processor = median(times[0]);
    const double wall = median(times[1]);
    std::printf("first sort of %zu names, %s: CPU %.2f ms, wall %.2f ms (median of %d; ", nameCount, locale, processor,
                wall, runs);
    if (refusal == "-")
        std::printf("goal: at most %.0f ms, %s)\n", goalMilliseconds,
                    processor <= goalMilliseconds && wall <= goalMilliseconds ? "met" : "MISSED");
    else
        std::printf("no goal: the ASCII table is refused, as %s)\n", refusal.c_str());
    std::printf("    second sort: CPU %.2f ms, wall %.2f ms (median of %d)\n", median(times[2]), median(times[3]), runs);
    return true;
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == corvanta::sortFlag) return corvanta::sortTwice(argv[2]);
    // Line by line, so that each locale shows as it ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (const char* locale : corvanta::locales)
        if (!corvanta::measure(locale)) return 1;
    return 0;
}
