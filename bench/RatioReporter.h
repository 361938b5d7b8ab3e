#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace corvanta {

// Keeps each benchmark's mean time per iteration, so that a program can print how one measurement
// compares with its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred) times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // "measured / baseline = ratio (goal: at most goal)", when both ran.
    void printRatio(const std::string& measured, const std::string& baseline, double goal) const {
        const auto time = times_.find(measured);
        const auto base = times_.find(baseline);
        if (time == times_.end() || base == times_.end() || base->second <= 0) return;
        std::printf("%s / %s = %.2f (goal: at most %.2f)\n", measured.c_str(), baseline.c_str(),
                    time->second / base->second, goal);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace corvanta
