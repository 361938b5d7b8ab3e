#include "app/services/AppleScriptAdministratorRunner.h"

namespace corvanta {

Result<Done, PrivilegedRemovalError> AppleScriptAdministratorRunner::runAsAdministrator(const std::string& command,
                                                                                      const Started& started) {
    const std::vector<std::string> arguments{"/bin/sh", "-c", statusMappingShell, "corvanta", command};
    const CommandResult result = started ? commands_.runWithStatusReporting(pkexecPath, arguments,
                                                                            [&started](pid_t pid) {
                                                                                if (auto stamp = ProcessStamp::of(pid))
                                                                                    started(*stamp);
                                                                            })
                                         : commands_.runWithStatus(pkexecPath, arguments);
    if (result.status == 0) return Done{};
    if (result.status == dismissedStatus) return fail(PrivilegedRemovalError::userCancelled());
    // A runner that could not start pkexec describes its own error; that is no message for the user.
    if (result.status < 0 || result.output.empty()) return fail(PrivilegedRemovalError::executionFailed(failedSentence));
    return fail(PrivilegedRemovalError::executionFailed(result.output));
}

}  // namespace corvanta
