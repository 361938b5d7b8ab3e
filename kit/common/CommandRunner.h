#pragma once

#include <string>

#include "kit/common/CommandRunning.h"

namespace corvanta {

// Runs tools as child processes: the executable at exactly the given path with exactly the
// given arguments (no shell, no PATH search), environment and working folder inherited. The
// output pipe is read to its end before the child is waited for, so a talkative tool never
// blocks on a full pipe.
class CommandRunner final : public CommandRunning {
public:
    std::optional<std::string> run(const std::string& path, const std::vector<std::string>& arguments) const override;
    std::optional<std::string> standardOutput(const std::string& path,
                                              const std::vector<std::string>& arguments) const override;
    CommandResult runWithStatus(const std::string& path, const std::vector<std::string>& arguments) const override;
    // The tool is started through /bin/sh, which waits on a pipe for word from this process and
    // then replaces itself with the tool, so the id reported is the tool's own.
    CommandResult runWithStatusReporting(const std::string& path, const std::vector<std::string>& arguments,
                                         const std::function<void(pid_t)>& started) const override;

    // Every byte readable from `fd` until end of file, read 65,536 bytes at a time; a read
    // interrupted by a signal is repeated, any other error ends the reading with what was read.
    static std::string readToEOF(int fd);
};

}  // namespace corvanta
