/*
 * Plays prepared results back for commands and starts no process. `answer` fills the table, and
 * the three run operations go through `lookUp`, which logs the call and fetches the result; each
 * operation then turns a hit or a miss into its own kind of return value. One mutex guards both
 * the table and the log.
 */
#include "testing/FakeCommandRunner.h"

namespace corvanta {

void FakeCommandRunner::answer(std::vector<std::string> argv, CommandResult result) {
    std::lock_guard lock(mutex_);
    answers_[std::move(argv)] = std::move(result);
}

std::optional<CommandResult> FakeCommandRunner::lookUp(const std::string& path,
                                                       const std::vector<std::string>& arguments) const {
    std::lock_guard lock(mutex_);
    // Logged before the search, so calls that have no answer appear in `calls` too.
    calls_.push_back({path, arguments});
    // The key has to be built like the one given to `answer`: path first, then the arguments in
    // the same order.
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto found = answers_.find(argv);
    if (found == answers_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> FakeCommandRunner::run(const std::string& path, const std::vector<std::string>& arguments) const {
    const auto result = lookUp(path, arguments);
    if (!result || result->status != 0) return std::nullopt;
    return result->output;
}

std::optional<std::string> FakeCommandRunner::standardOutput(const std::string& path,
                                                            const std::vector<std::string>& arguments) const {
    const auto result = lookUp(path, arguments);
    if (!result) return std::nullopt;
    return result->output;
}

CommandResult FakeCommandRunner::runWithStatus(const std::string& path, const std::vector<std::string>& arguments) const {
    const auto result = lookUp(path, arguments);
    if (!result) return {-1, "The tool at " + path + " could not be started: No such file or directory."};
    return *result;
}

std::vector<FakeCommandRunner::Call> FakeCommandRunner::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace corvanta
