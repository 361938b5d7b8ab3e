#pragma once

#include <cstdint>
#include <string>

#include "kit/common/CommandRunning.h"

namespace corvanta {

// One user's GUI domain of launchd, driven through /bin/launchctl. Callers look only at the exit
// status; labels must have passed the launchd label check.
class UserLaunchdDomain {
public:
    // The runner must outlive the domain.
    UserLaunchdDomain(const CommandRunning& runner, std::uint32_t uid) : runner_(runner), uid_(uid) {}

    // `verb` on the service target "gui/<uid>/<label>".
    CommandResult service(const std::string& verb, const std::string& label) const;
    // Loads a launch-agent definition into the domain "gui/<uid>".
    CommandResult bootstrap(const std::string& plistPath) const;

private:
    std::string domainTarget() const { return "gui/" + std::to_string(uid_); }

    const CommandRunning& runner_;
    std::uint32_t uid_;
};

}  // namespace corvanta
