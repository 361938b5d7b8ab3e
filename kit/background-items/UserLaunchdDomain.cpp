/*
 * Builds launchctl argument lists for one user's GUI domain and passes them to the runner.
 */
#include "kit/background-items/UserLaunchdDomain.h"

namespace corvanta {
namespace {

constexpr char launchctlPath[] = "/bin/launchctl";

}  // namespace

CommandResult UserLaunchdDomain::service(const std::string& verb, const std::string& label) const {
    // For uid 501 and label a.b the target is gui/501/a.b.
    return runner_.runWithStatus(launchctlPath, {verb, domainTarget() + "/" + label});
}

CommandResult UserLaunchdDomain::bootstrap(const std::string& plistPath) const {
    return runner_.runWithStatus(launchctlPath, {"bootstrap", domainTarget(), plistPath});
}

}  // namespace corvanta
