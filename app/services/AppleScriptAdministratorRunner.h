#pragma once

#include <string>

#include "kit/common/CommandRunning.h"
#include "kit/removal/PrivilegedShellRunning.h"

namespace corvanta {

// The administrator prompt. Here polkit asks for the password: pkexec runs /bin/sh, which gets
// the command as one argument and runs it, so the command text is never parsed by another shell
// first. Blocks until the prompt is answered and the command has ended.
class AppleScriptAdministratorRunner final : public PrivilegedShellRunning {
public:
    static constexpr const char* pkexecPath = "/usr/bin/pkexec";
    static constexpr const char* failedSentence = "The administrator command failed.";
    // pkexec's exit status when the user dismissed the prompt. 127 is pkexec's own refusal or
    // error (not authorised, no agent), which is a failure, not a cancellation.
    static constexpr int dismissedStatus = 126;
    // The shell between pkexec and the command: it runs the command (its first argument) in a
    // subshell, so even the command's own `exit` comes back here, and turns the command's 126 and
    // 127 into 1. So those two statuses only ever come from pkexec itself.
    static constexpr const char* statusMappingShell =
        "(eval \"$1\"); status=$?; if [ $status -eq 126 ] || [ $status -eq 127 ]; then exit 1; fi; exit $status";

    explicit AppleScriptAdministratorRunner(const CommandRunning& commands) : commands_(commands) {}

    Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string& command,
                                                            const Started& started = {}) override;

private:
    const CommandRunning& commands_;
};

}  // namespace corvanta
