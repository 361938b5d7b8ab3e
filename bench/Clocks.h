#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

namespace corvanta {

// The clock's reading in milliseconds: CLOCK_MONOTONIC for wall-clock time, which a parent and the
// processes it starts share, CLOCK_PROCESS_CPUTIME_ID for a process's processor time on all its threads.
inline double millisecondsOf(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The middle value, or the mean of the two middle ones; 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace corvanta
