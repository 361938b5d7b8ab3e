#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kit/common/CommandRunning.h"

namespace corvanta {

// A CommandRunning that starts nothing: it answers from a table keyed by the whole argument
// vector (the tool's path first) and logs every call. An argument vector without an answer
// behaves like a tool that cannot be started.
class FakeCommandRunner final : public CommandRunning {
public:
    struct Call {
        std::string path;
        std::vector<std::string> arguments;
        friend bool operator==(const Call&, const Call&) = default;
    };

    // `run` gives the output when the status is 0; `standardOutput` gives it whatever the status;
    // `runWithStatus` gives both as they are.
    void answer(std::vector<std::string> argv, CommandResult result);
    void answer(std::vector<std::string> argv, std::string output) { answer(std::move(argv), {0, std::move(output)}); }

    std::optional<std::string> run(const std::string& path, const std::vector<std::string>& arguments) const override;
    std::optional<std::string> standardOutput(const std::string& path,
                                              const std::vector<std::string>& arguments) const override;
    CommandResult runWithStatus(const std::string& path, const std::vector<std::string>& arguments) const override;

    // The calls made so far, in order, from both operations.
    std::vector<Call> calls() const;

private:
    std::optional<CommandResult> lookUp(const std::string& path, const std::vector<std::string>& arguments) const;

    mutable std::mutex mutex_;
    std::map<std::vector<std::string>, CommandResult> answers_;
    mutable std::vector<Call> calls_;
};

}  // namespace corvanta
