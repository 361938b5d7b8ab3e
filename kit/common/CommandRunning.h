#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The exit status of a tool and what it printed on both of its output streams.
struct CommandResult {
    std::int32_t status = 0;
    std::string output;
    friend bool operator==(const CommandResult&, const CommandResult&) = default;
};

// The framework's one way of running a system tool. Implementations block until the tool has
// closed its output and exited; they may be called from any thread.
class CommandRunning {
public:
    virtual ~CommandRunning() = default;

    // The tool's standard output, untrimmed, when it exits with status 0 and prints UTF-8;
    // nothing otherwise (also when it cannot be started).
    virtual std::optional<std::string> run(const std::string& path, const std::vector<std::string>& arguments) const = 0;
    // The tool's standard output, untrimmed, whatever its exit status, its standard error
    // discarded; nothing when it cannot be started or prints other than UTF-8.
    virtual std::optional<std::string> standardOutput(const std::string& path,
                                                      const std::vector<std::string>& arguments) const = 0;
    // The exit status and standard output plus standard error, trimmed; status -1 and a
    // description of the error when the tool cannot be started.
    virtual CommandResult runWithStatus(const std::string& path, const std::vector<std::string>& arguments) const = 0;
    // As runWithStatus, and `started` gets the tool's process id before the tool runs: the tool is
    // held until `started` returns, and never runs when this process dies first. A runner that
    // starts no process of its own reports none.
    virtual CommandResult runWithStatusReporting(const std::string& path, const std::vector<std::string>& arguments,
                                                 const std::function<void(pid_t)>& started) const {
        (void)started;
        return runWithStatus(path, arguments);
    }
};

}  // namespace corvanta
