#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// Keeps each benchmark's mean processor time per iteration, one per repetition (the program's own
// user and system time: on a shared machine, time spent waiting for a processor is not the
// program's), so that a program can print how each measurement compares with its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }

    bool ran(const std::string& name) const { return times_.contains(name); }

    // "measured / baseline = ratio (goal: at most goal)", or "(no goal)" without one, for each
    // repetition in which both ran.
    void printRatio(const std::string& measured, const std::string& baseline,
                    std::optional<double> goal = std::nullopt) const {
        const auto time = times_.find(measured);
        const auto base = times_.find(baseline);
        if (time == times_.end() || base == times_.end()) return;
        const std::size_t repetitions = std::min(time->second.size(), base->second.size());
        for (std::size_t index = 0; index < repetitions; ++index) {
            if (base->second[index] <= 0) continue;
            const double ratio = time->second[index] / base->second[index];
            if (goal)
                std::printf("%s / %s = %.2f (goal: at most %.2f)\n", measured.c_str(), baseline.c_str(), ratio, *goal);
            else
                std::printf("%s / %s = %.2f (no goal)\n", measured.c_str(), baseline.c_str(), ratio);
        }
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace corvanta
