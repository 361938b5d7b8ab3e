#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvanta {

// Keeps each benchmark's mean times per iteration, one per run: processor time (the time the
// benchmark's own thread used, or all the program's threads where the benchmark measures the process;
// on a shared machine, time spent waiting for a processor is not the program's) and wall-clock time
// (what a user waits for, including waits for other programs and the disk). A program runs its
// benchmarks through `run`, then prints how each measurement compares with its baseline, in both.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // A measurement and the baseline it is compared with.
    struct Pair {
        std::string measured;
        std::string baseline;
    };

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    // Runs the benchmarks that the command line selects in rounds, one repetition of each per round
    // (as many rounds as repetitions were asked for). In each round the two of every pair run back
    // to back, the baseline first in one round and second in the next, so that the load the machine
    // has at that moment weighs on both sides of their ratio; the benchmarks in no pair follow.
    void run(const std::vector<Pair>& pairs) {
        const std::string filter = benchmark::GetBenchmarkFilter();
        const bool everything = filter.empty() || filter == "." || filter == "all";
        const bool excluding = filter.starts_with('-');
        const std::regex pattern(everything ? "." : filter.substr(excluding ? 1 : 0), std::regex::extended);
        const auto selected = [&](const std::string& name) { return std::regex_search(name, pattern) != excluding; };
        std::vector<Pair> runnable;
        std::string pairedNames;
        for (const Pair& pair : pairs) {
            if (!selected(pair.measured) || !selected(pair.baseline)) continue;
            runnable.push_back(pair);
            for (const std::string* name : {&pair.measured, &pair.baseline}) {
                paired_.insert(*name);
                pairedNames += (pairedNames.empty() ? "" : "|") + escaped(*name);
            }
        }
        // The others: all but the paired ones, or the command line's own selection (which may run a
        // paired benchmark once more; its times then count for nothing).
        const std::string others = !everything ? filter : pairedNames.empty() ? "." : "-^(" + pairedNames + ")(/|$)";
        bool othersExist = true;
        for (int round = 0; round < measuringRounds(); ++round) {
            for (const Pair& pair : runnable) runPair(pair, round % 2 == 0);
            if (!othersExist) continue;
            // The library's complaint that nothing matched is expected when every benchmark is paired.
            std::ostringstream unmatched;
            SetErrorStream(&unmatched);
            recordingOthers_ = true;
            othersExist = benchmark::RunSpecifiedBenchmarks(this, others) > 0;
            recordingOthers_ = false;
            SetErrorStream(&std::cerr);
        }
    }

    // Every run of the library reports the machine again: it is printed once, and the names' column
    // keeps the widest name's width.
    bool ReportContext(const Context& context) override {
        nameWidth_ = std::max({nameWidth_, context.name_field_width, std::size_t{32}});
        const bool reported = reportedContext_ || ConsoleReporter::ReportContext(context);
        reportedContext_ = true;
        name_field_width_ = nameWidth_;
        return reported;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                const std::string& name = run.run_name.function_name;
                if (recordingOthers_ && paired_.contains(name)) continue;
                auto& times = times_[name];
                times.processor.push_back(run.GetAdjustedCPUTime());
                times.wall.push_back(run.GetAdjustedRealTime());
                latest_ = Times::Sample{run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
            }
        ConsoleReporter::ReportRuns(runs);
    }

    bool ran(const std::string& name) const { return times_.contains(name); }

    // "measured / baseline: CPU r, wall w (median of n; goal: at most g, met)": the medians of the
    // ratios of the pair's runs, one per round, then each ratio. A goal is met when both medians meet it.
    void printRatio(const std::string& measured, const std::string& baseline,
                    std::optional<double> goal = std::nullopt) const {
        const auto found = ratios_.find({measured, baseline});
        if (found == ratios_.end()) return;
        const auto& processor = found->second.processor;
        const auto& wall = found->second.wall;
        if (processor.empty() || wall.empty()) return;
        const double processorMedian = median(processor);
        const double wallMedian = median(wall);
        std::printf("%s / %s: CPU %.2f, wall %.2f (median of %zu; ", measured.c_str(), baseline.c_str(),
                    processorMedian, wallMedian, processor.size());
        if (goal)
            std::printf("goal: at most %.2f, %s)\n", *goal,
                        processorMedian <= *goal && wallMedian <= *goal ? "met" : "MISSED");
        else
            std::printf("no goal)\n");
        std::printf("    each CPU:%s\n    each wall:%s\n", listed(processor).c_str(), listed(wall).c_str());
    }

    // "measured: CPU t ms, wall w ms (median of n; goal: at most g ms, met)", for a goal on the time itself.
    void printTime(const std::string& measured, double goalMilliseconds) const {
        const auto time = times_.find(measured);
        if (time == times_.end() || time->second.wall.empty()) return;
        // The reporter's times are in the benchmark's unit; these programs time in milliseconds.
        const double processorMedian = median(time->second.processor);
        const double wallMedian = median(time->second.wall);
        std::printf("%s: CPU %.0f ms, wall %.0f ms (median of %zu; goal: at most %.0f ms, %s)\n", measured.c_str(),
                    processorMedian, wallMedian, time->second.wall.size(), goalMilliseconds,
                    processorMedian <= goalMilliseconds && wallMedian <= goalMilliseconds ? "met" : "MISSED");
    }

    // The number of rounds `run` makes: the repetitions the command line asks for, 11 unless it says.
    static int& measuringRounds() {
        static int rounds = 11;
        return rounds;
    }

private:
    struct Times {
        struct Sample {
            double processor;
            double wall;
        };
        std::vector<double> processor;
        std::vector<double> wall;
    };

    // The times of one repetition of the benchmark registered as `name` (its full name adds the
    // settings, such as "/min_time:1.000"); none when it did not run.
    std::optional<Times::Sample> runOne(const std::string& name) {
        latest_.reset();
        benchmark::RunSpecifiedBenchmarks(this, "^" + escaped(name) + "(/|$)");
        return latest_;
    }

    void runPair(const Pair& pair, bool baselineFirst) {
        const auto first = runOne(baselineFirst ? pair.baseline : pair.measured);
        const auto second = runOne(baselineFirst ? pair.measured : pair.baseline);
        if (!first || !second) return;
        const Times::Sample& measured = baselineFirst ? *second : *first;
        const Times::Sample& baseline = baselineFirst ? *first : *second;
        Times& ratios = ratios_[{pair.measured, pair.baseline}];
        if (baseline.processor > 0 && baseline.wall > 0) {
            ratios.processor.push_back(measured.processor / baseline.processor);
            ratios.wall.push_back(measured.wall / baseline.wall);
        }
    }

    static std::string escaped(const std::string& name) {
        std::string pattern;
        for (const char c : name) {
            if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
            pattern += c;
        }
        return pattern;
    }

    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    static std::string listed(const std::vector<double>& values) {
        std::string text;
        char number[32];
        for (const double value : values) {
            std::snprintf(number, sizeof number, " %.2f", value);
            text += number;
        }
        return text;
    }

    std::map<std::string, Times> times_;
    std::map<std::pair<std::string, std::string>, Times> ratios_;  // per pair, one ratio per round
    std::set<std::string> paired_;
    std::optional<Times::Sample> latest_;
    bool recordingOthers_ = false;
    bool reportedContext_ = false;
    std::size_t nameWidth_ = 0;
};

// Initialises the benchmark library from the program's arguments. The repetitions a goal is judged
// by (the median of 11 paired runs unless --benchmark_repetitions says otherwise) become the rounds
// of RatioReporter::run, which asks the library for one repetition at a time. False when an
// argument is not understood.
inline bool initializeMeasuring(int argc, char** argv) {
    static char oneRepetition[] = "--benchmark_repetitions=1";
    constexpr std::string_view repetitionsFlag = "--benchmark_repetitions=";
    std::vector<char*> arguments{argv[0], oneRepetition};
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument.starts_with(repetitionsFlag)) {
            const int rounds = std::atoi(argv[index] + repetitionsFlag.size());
            if (rounds <= 0) return false;
            RatioReporter::measuringRounds() = rounds;
        } else {
            arguments.push_back(argv[index]);
        }
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
}

}  // namespace corvanta
