/*
 * Walks the process list and stops at the first process that proves the application is running.
 * The tests run from cheap to costly: owner and path shape first, then the bundle's own data, and
 * last the arguments and environment of the process.
 */
#include "agents/sentinel/MainApplicationProbe.h"

#include "platform/foundation/BundleReader.h"
#include "platform/workspace/ProcessExecutables.h"
#include "platform/workspace/RunningApplications.h"
#include "shared/Identifiers.h"
#include "shared/LeftoverCheckLaunch.h"

namespace corvanta {

bool mainApplicationRuns(std::string_view bundleIdentifier, uid_t user, const std::string& procRoot) {
    for (const ProcessExecutable& process : processExecutables(procRoot)) {
        if (process.owner != user) continue;
        const auto bundlePath = enclosingApplicationBundle(process.path);
        if (!bundlePath) continue;
        const auto bundle = BundleReader::read(*bundlePath);
        if (!bundle || bundle->bundleIdentifier() != bundleIdentifier) continue;
        const auto executable = bundle->string("CFBundleExecutable");
        // The whole path must match: with "App" as CFBundleExecutable in /opt/App.app,
        // /opt/App.app/Contents/MacOS/App passes and a program beside it does not.
        if (!executable || process.path != *bundlePath + "/Contents/MacOS/" + *executable) continue;
        // A leftover check does not end the search, because a windowed instance may follow in the
        // list.
        if (!LeftoverCheckLaunch::isRequested(processArguments(process.processIdentifier, procRoot),
                                              processEnvironment(process.processIdentifier, procRoot),
                                              cvLeftoverCheckIdentifier))
            return true;
    }
    return false;
}

}  // namespace corvanta
