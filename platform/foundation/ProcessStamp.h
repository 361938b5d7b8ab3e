#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvanta {

// A process told apart from any later one that gets its id: the id with the time the process
// started (clock ticks after boot, as /proc/<pid>/stat gives it).
struct ProcessStamp {
    pid_t pid = 0;
    std::uint64_t startTime = 0;

    // The process with this id now; none when there is none, or it has ended and waits to be reaped.
    static std::optional<ProcessStamp> of(pid_t pid);
    // The same from the text of /proc/<pid>/stat; none when it is malformed.
    static std::optional<ProcessStamp> parse(pid_t pid, std::string_view statText);
    // Whether this very process still runs.
    bool isRunning() const { return of(pid) == *this; }

    friend bool operator==(const ProcessStamp&, const ProcessStamp&) = default;
};

}  // namespace corvanta
