#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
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

    bool ran(const std::string& name) const { return times_.contains(name); }

    // "measured / baseline = ratio (goal: at most goal)", or "(no goal)" without one, when both ran.
    void printRatio(const std::string& measured, const std::string& baseline,
                    std::optional<double> goal = std::nullopt) const {
        const auto time = times_.find(measured);
        const auto base = times_.find(baseline);
        if (time == times_.end() || base == times_.end() || base->second <= 0) return;
        const double ratio = time->second / base->second;
        if (goal) std::printf("%s / %s = %.2f (goal: at most %.2f)\n", measured.c_str(), baseline.c_str(), ratio, *goal);
        else std::printf("%s / %s = %.2f (no goal)\n", measured.c_str(), baseline.c_str(), ratio);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace corvanta
