#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// Keeps each benchmark's mean times per iteration, one per repetition: processor time (the time the
// benchmark's own thread used, or all the program's threads where the benchmark measures the process;
// on a shared machine, time spent waiting for a processor is not the program's) and wall-clock time
// (what a user waits for, including waits for other programs and the disk). A program then prints
// how each measurement compares with its baseline, in both.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                auto& times = times_[run.run_name.function_name];
                times.processor.push_back(run.GetAdjustedCPUTime());
                times.wall.push_back(run.GetAdjustedRealTime());
            }
        ConsoleReporter::ReportRuns(runs);
    }

    bool ran(const std::string& name) const { return times_.contains(name); }

    // "measured / baseline: CPU r, wall w (median of n; goal: at most g, met)": the medians of the
    // ratios of the repetitions, the i-th of one with the i-th of the other, then each ratio. A goal
    // is met when both medians meet it.
    void printRatio(const std::string& measured, const std::string& baseline,
                    std::optional<double> goal = std::nullopt) const {
        const auto time = times_.find(measured);
        const auto base = times_.find(baseline);
        if (time == times_.end() || base == times_.end()) return;
        const auto processor = ratios(time->second.processor, base->second.processor);
        const auto wall = ratios(time->second.wall, base->second.wall);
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

private:
    struct Times {
        std::vector<double> processor;
        std::vector<double> wall;
    };

    static std::vector<double> ratios(const std::vector<double>& times, const std::vector<double>& baselines) {
        std::vector<double> result;
        const std::size_t repetitions = std::min(times.size(), baselines.size());
        for (std::size_t index = 0; index < repetitions; ++index)
            if (baselines[index] > 0) result.push_back(times[index] / baselines[index]);
        return result;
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
};

// Initialises the benchmark library from the program's arguments, with the repetitions a goal is
// judged by (the median of 11 paired runs) and their order shuffled across benchmarks, so that a
// change in the machine's load falls on both sides of a ratio alike; the command line can set
// either. False when an argument is not understood.
inline bool initializeMeasuring(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=11";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    const auto given = [&](const std::string& flag) {
        return std::any_of(arguments.begin(), arguments.end(),
                           [&](const char* argument) { return std::string(argument).starts_with(flag); });
    };
    if (!given("--benchmark_repetitions")) arguments.insert(arguments.begin() + 1, repetitions);
    if (!given("--benchmark_enable_random_interleaving")) arguments.insert(arguments.begin() + 1, interleaving);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
}

}  // namespace corvanta
