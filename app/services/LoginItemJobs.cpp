/*
 * Composes the systemd unit texts of the three jobs as plain values; nothing is written or started
 * here. Each job lists its units, the one unit that is switched on or off, the target that wants
 * it and the program it runs. The target stands both in the [Install] text and in `wantedBy`, so
 * the two must change together. Program paths go through SystemdQuoting before they enter an
 * ExecStart line.
 */
#include "app/services/LoginItemJobs.h"

#include "app/services/SystemdQuoting.h"
#include "platform/foundation/FileURL.h"
#include "platform/xpc/HelperSocketPath.h"
#include "shared/Identifiers.h"

namespace corvanta::LoginItemJobs {
namespace {

// A socket or timer starts the service of the same base name by default, so the units of one job
// must share their label.
std::string unitName(std::string_view label, std::string_view type) { return std::string(label) + "." + std::string(type); }

std::string inBundle(const std::string& bundlePath, std::string_view relative) {
    return bundlePath + "/" + std::string(relative);
}

// Where the client's run path ($ORIGIN/../Frameworks) finds the bundle's shared libraries.
std::string clientLibraries(const std::string& client) {
    // For "/opt/A/Contents/MacOS/A" the inner call drops the file name, the outer one drops
    // "MacOS", and the result is "/opt/A/Contents/Frameworks".
    return paths::appendingPathComponent(paths::deletingLastPathComponent(paths::deletingLastPathComponent(client)),
                                         "Frameworks");
}

}  // namespace

SystemdJob helper(const std::string& bundlePath, const std::string& trustedClient) {
    // The socket is the switched unit, and the service has no [Install] section because a
    // connection to the socket starts it. Mode 0666 lets every local user connect, so the choice
    // of whom to serve rests on the trusted client passed on the service's command line. ExecStart
    // names the root copy, while `rootCopy` tells where in the bundle that copy comes from.
    const std::string socket = unitName(cvHelperIdentifier, "socket");
    return {.units = {{socket,
                       "[Unit]\nDescription=Corvanta privileged helper socket\n\n"
                       "[Socket]\nListenStream=" + std::string(helperSocketPath) +
                           "\nSocketMode=0666\nDirectoryMode=0755\nRemoveOnStop=yes\n\n"
                           "[Install]\nWantedBy=sockets.target\n"},
                      {unitName(cvHelperIdentifier, "service"),
                       "[Unit]\nDescription=Corvanta privileged helper\nRequires=" + socket + "\nAfter=" + socket +
                           "\n\n[Service]\nExecStart=" + SystemdQuoting::program(helperCopyPath) + " " +
                           std::string(cvHelperTrustedClientOption) + " " + SystemdQuoting::argument(trustedClient) +
                           "\n"}},
            .switchUnit = socket,
            .wantedBy = "sockets.target",
            .program = helperCopyPath,
            .rootCopy = SystemdRootCopy{
                .source = inBundle(bundlePath, "Contents/Library/LaunchServices/" + std::string(cvHelperIdentifier)),
                .client = trustedClient,
                .clientLibraries = clientLibraries(trustedClient)}};
}

SystemdJob sentinel(const std::string& bundlePath) {
    const std::string program = inBundle(bundlePath, "Contents/MacOS/" + std::string(cvSentinelIdentifier));
    // With no socket or timer to start it, the service is itself the switched unit and carries the
    // [Install] section. Restart=always brings it back even after a clean exit, five seconds
    // later.
    const std::string service = unitName(cvSentinelIdentifier, "service");
    // Kept alive, as its launchd job is.
    return {.units = {{service, "[Unit]\nDescription=Corvanta Trash sentinel\n\n[Service]\nExecStart=" +
                                    SystemdQuoting::program(program) +
                                    "\nRestart=always\nRestartSec=5\n\n[Install]\nWantedBy=default.target\n"}},
            .switchUnit = service,
            .wantedBy = "default.target",
            .program = program,
            .rootCopy = std::nullopt};
}

SystemdJob leftoverCheck(const std::string& applicationExecutable) {
    // The timer is switched and the service only runs when the timer fires. Persistent=true makes
    // up for a run missed while the timer was inactive. KillMode=process ends only the main
    // process, where the default would also end the others left in the service's control group.
    const std::string timer = unitName(cvLeftoverCheckIdentifier, "timer");
    // The check skips a run that is not due, so a timer that catches up after a pause is harmless.
    // The application that a click on the check's notification opens must outlive the check.
    return {.units = {{unitName(cvLeftoverCheckIdentifier, "service"),
                       "[Unit]\nDescription=Corvanta weekly leftover check\n\n[Service]\nType=oneshot\nExecStart=" +
                           SystemdQuoting::program(applicationExecutable) + " --scheduled-leftover-check\nKillMode=process\n"},
                      {timer,
                       "[Unit]\nDescription=Corvanta weekly leftover check\n\n"
                       "[Timer]\nOnCalendar=weekly\nPersistent=true\n\n[Install]\nWantedBy=timers.target\n"}},
            .switchUnit = timer,
            .wantedBy = "timers.target",
            .program = applicationExecutable,
            .rootCopy = std::nullopt};
}

}  // namespace corvanta::LoginItemJobs
