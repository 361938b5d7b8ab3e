#include "app/services/AppleScriptAdministratorRunner.h"

namespace corvanta {

Result<Done, PrivilegedRemovalError> AppleScriptAdministratorRunner::runAsAdministrator(const std::string& command) {
    const CommandResult result = commands_.runWithStatus(pkexecPath, {"/bin/sh", "-c", statusMappingShell, "corvanta", command});
    if (result.status == 0) return Done{};
    if (result.status == dismissedStatus) return fail(PrivilegedRemovalError::userCancelled());
    // A runner that could not start pkexec describes its own error; that is no message for the user.
    if (result.status < 0 || result.output.empty()) return fail(PrivilegedRemovalError::executionFailed(failedSentence));
    return fail(PrivilegedRemovalError::executionFailed(result.output));
}

}  // namespace corvanta
