#include "app/services/AppleScriptAdministratorRunner.h"

namespace corvanta {

Result<Done, PrivilegedRemovalError> AppleScriptAdministratorRunner::runAsAdministrator(const std::string& command,
                                                                                      const Started& started) {
    const std::vector<std::string> arguments{"/bin/sh", "-c", statusMappingShell, "corvanta", command};
    // Only the prompt's own process counts: a start time tells it from a later one with its id.
    const auto reportStart = [&started](pid_t pid) {
        if (const auto stamp = ProcessStamp::of(pid)) started(*stamp);
    };
    const CommandResult result = started ? commands_.runWithStatusReporting(pkexecPath, arguments, reportStart)
                                         : commands_.runWithStatus(pkexecPath, arguments);
    if (result.status == 0) return Done{};
    if (result.status == dismissedStatus) return fail(PrivilegedRemovalError::userCancelled());
    // A runner that could not start pkexec describes its own error; that is no message for the user.
    if (result.status < 0 || result.output.empty()) return fail(PrivilegedRemovalError::executionFailed(failedSentence));
    return fail(PrivilegedRemovalError::executionFailed(result.output));
}

}  // namespace corvanta
