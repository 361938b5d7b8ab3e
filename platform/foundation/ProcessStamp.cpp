/*
 * Identifies a process by its id and start time, both taken from one reading of its /proc stat
 * text. of() loads the text and hands it to parse(), which steps through the space-separated
 * fields up to the start time. Any failure on the way gives an empty result, which never equals a
 * stamp, so isRunning() then reports false.
 */
#include "platform/foundation/ProcessStamp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {

std::optional<ProcessStamp> ProcessStamp::parse(pid_t pid, std::string_view statText) {
    // "pid (command) state ppid …": the command may hold spaces and parentheses, so the fields
    // are counted from the last ')'.
    const auto close = statText.rfind(')');
    if (pid <= 0 || close == std::string_view::npos) return std::nullopt;
    std::string_view rest = statText.substr(close + 1);
    // The state is field 3, the start time field 22.
    constexpr int startTimeIndex = 22 - 3;
    // Index 0 is the state, so the start time is reached at index 22 - 3 = 19; text that runs out
    // earlier gives none.
    for (int index = 0;; ++index) {
        const auto begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(begin);
        const std::string_view field = rest.substr(0, rest.find(' '));
        // An ended process keeps its start time until it is reaped, so without this test it would
        // still count as running.
        if (index == 0 && (field == "Z" || field == "X")) return std::nullopt;
        if (index == startTimeIndex) {
            std::uint64_t startTime = 0;
            const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), startTime);
            // The whole field must be digits: "123x" stops at the x and is refused.
            if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
            return ProcessStamp{pid, startTime};
        }
        rest.remove_prefix(field.size());
    }
}

std::optional<ProcessStamp> ProcessStamp::of(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    char buffer[1024];
    ssize_t count;
    // A signal may interrupt the read before any data arrives; that is no failure, so it is
    // repeated.
    do {
        count = ::read(fd.get(), buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) return std::nullopt;
    return parse(pid, std::string_view(buffer, static_cast<std::size_t>(count)));
}

}  // namespace corvanta
