/*
 * Installs, removes and reports a systemd job made of unit files plus one link in a ".wants"
 * folder that switches it on. A user job writes the files itself and calls systemctl --user
 * through commands_; a system job packs the same steps into one shell command that administrator_
 * runs with raised rights. Which pointer is set, decided by the two factory methods, selects the
 * route. status reads just the file system and is the same for both routes.
 */
#include "app/shell/SystemdRegistrar.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kit/removal/ElevatedTrashCommand.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"

namespace corvanta {
namespace {

using ElevatedTrashCommand::shellQuote;

// The false says that this was not a cancelled prompt; runAsAdministrator passes true for that
// case.
LoginItemError fileError(const std::string& what, const std::string& path, int code) {
    return {"Could not " + what + " " + path + ": " + std::strerror(code), false};
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isPresent(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A file that is already gone counts as removed, so a removal that stopped halfway can be run
// again.
Result<Done, LoginItemError> removeIfPresent(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(fileError("remove", path, errno));
    return Done{};
}

}  // namespace

SystemdRegistrar::SystemdRegistrar(SystemdJob job, std::string unitFolder, const CommandRunning* commands,
                                   PrivilegedShellRunning* administrator)
    : job_(std::move(job)), unitFolder_(std::move(unitFolder)), commands_(commands), administrator_(administrator) {}

SystemdRegistrar SystemdRegistrar::userJob(SystemdJob job, std::string unitFolder, const CommandRunning& commands) {
    return {std::move(job), std::move(unitFolder), &commands, nullptr};
}

SystemdRegistrar SystemdRegistrar::systemJob(SystemdJob job, std::string unitFolder,
                                             PrivilegedShellRunning& administrator) {
    return {std::move(job), std::move(unitFolder), nullptr, &administrator};
}

std::string SystemdRegistrar::userUnitFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored, and the folder then lies under .config in
    // the home folder.
    const std::string base =
        configHome != nullptr && configHome[0] == '/' ? configHome : paths::appendingPathComponent(homeFolder(), ".config");
    return paths::appendingPathComponent(paths::appendingPathComponent(base, "systemd"), "user");
}

bool SystemdRegistrar::systemdIsRunning() {
    struct stat info {};
    // systemd makes this folder when it runs as the init system, so its presence answers without
    // starting a process.
    return ::lstat("/run/systemd/system", &info) == 0 && S_ISDIR(info.st_mode);
}

std::string SystemdRegistrar::unitPath(const std::string& name) const {
    return paths::appendingPathComponent(unitFolder_, name);
}

std::string SystemdRegistrar::wantsLinkPath() const {
    return paths::appendingPathComponent(unitPath(job_.wantedBy + ".wants"), job_.switchUnit);
}

LoginItemStatus SystemdRegistrar::status() const {
    if (!serviceManagerRunning()) return LoginItemStatus::unknown;
    // A job without units starts at false; otherwise the loop below would find nothing missing and
    // report it as installed.
    bool allUnitsPresent = !job_.units.empty();
    for (const SystemdUnitFile& unit : job_.units) allUnitsPresent = allUnitsPresent && isRegularFile(unitPath(unit.name));
    // The units without their link mean the job is installed but switched off, which is reported
    // as requiresApproval.
    if (allUnitsPresent) return isPresent(wantsLinkPath()) ? LoginItemStatus::enabled : LoginItemStatus::requiresApproval;
    return pathExists(job_.program) ? LoginItemStatus::notRegistered : LoginItemStatus::notFound;
}

Result<Done, LoginItemError> SystemdRegistrar::registerJob() const {
    if (!serviceManagerRunning())
        return fail(LoginItemError{"Background jobs cannot be registered because systemd is not running.", false});
    if (!pathExists(job_.program))
        return fail(LoginItemError{"The job's program was not found at " + job_.program + ".", false});
    // The administrator route ends here, so the systemctl calls below run just for a user job,
    // where commands_ is set.
    if (administrator_ != nullptr) return runAsAdministrator(installCommand());
    if (auto written = writeUserUnits(); !written) return written;
    // The reload must follow the writing and precede the start, or systemd would not know the new
    // units. Neither result is looked at: once the files and the link are in place, the job counts
    // as registered.
    systemctl({"daemon-reload"});
    systemctl({"start", job_.switchUnit});
    return Done{};
}

Result<Done, LoginItemError> SystemdRegistrar::unregisterJob() const {
    if (administrator_ != nullptr) return runAsAdministrator(removeCommand());
    // Stopped while its unit file still exists; the reload after the removal makes systemd forget
    // the unit.
    if (serviceManagerRunning()) systemctl({"stop", job_.switchUnit});
    if (auto removed = removeUserUnits(); !removed) return removed;
    if (serviceManagerRunning()) systemctl({"daemon-reload"});
    return Done{};
}

Result<Done, LoginItemError> SystemdRegistrar::writeUserUnits() const {
    const std::string wantsFolder = paths::deletingLastPathComponent(wantsLinkPath());
    if (auto made = createDirectories(wantsFolder); !made) return fail(fileError("create", wantsFolder, made.error().code));
    for (const SystemdUnitFile& unit : job_.units) {
        const std::string path = unitPath(unit.name);
        if (auto written = writeFileAtomically(path, unit.contents); !written)
            return fail(fileError("write", path, written.error().code));
    }
    // A fresh link renamed over any old one, so the switch is never briefly off.
    const std::string link = wantsLinkPath();
    // A ".new" link left by an interrupted run would make symlink fail with EEXIST, so it is
    // removed first.
    const std::string fresh = link + ".new";
    (void)::unlink(fresh.c_str());
    if (::symlink(unitPath(job_.switchUnit).c_str(), fresh.c_str()) != 0) return fail(fileError("create", fresh, errno));
    if (::rename(fresh.c_str(), link.c_str()) != 0) {
        // Saved at once, because the unlink that follows may overwrite errno.
        const int code = errno;
        (void)::unlink(fresh.c_str());
        return fail(fileError("create", link, code));
    }
    return Done{};
}

Result<Done, LoginItemError> SystemdRegistrar::removeUserUnits() const {
    // The link goes first: if a unit file then cannot be removed, the job is at least no longer
    // switched on.
    if (auto removed = removeIfPresent(wantsLinkPath()); !removed) return removed;
    for (const SystemdUnitFile& unit : job_.units)
        if (auto removed = removeIfPresent(unitPath(unit.name)); !removed) return removed;
    return Done{};
}

// Steps joined by && stop at the first failure. The umask gives new files 0644 and new folders
// 0755, whatever the caller's mask. printf '%s' writes the contents unchanged, even with percent
// signs or backslashes in them. The closing "true" keeps a failed reload or start from failing the
// whole command, as on the user route.
std::string SystemdRegistrar::installCommand() const {
    const std::string link = wantsLinkPath();
    std::string command = "umask 022 && /bin/mkdir -p -- " + shellQuote(paths::deletingLastPathComponent(link));
    for (const SystemdUnitFile& unit : job_.units)
        command += " && printf '%s' " + shellQuote(unit.contents) + " > " + shellQuote(unitPath(unit.name));
    command += " && /bin/ln -sfn -- " + shellQuote(unitPath(job_.switchUnit)) + " " + shellQuote(link);
    const std::string systemctlCommand = shellQuote(systemctlPath);
    command += " && { " + systemctlCommand + " daemon-reload; " + systemctlCommand + " start -- " +
               shellQuote(job_.switchUnit) + "; true; }";
    return command;
}

std::string SystemdRegistrar::removeCommand() const {
    const std::string systemctlCommand = shellQuote(systemctlPath);
    // The group ends in "true" and a semicolon, so the files are removed even when the stop fails.
    // rm -f accepts missing files, and its own failure is what the command reports.
    std::string command = "{ " + systemctlCommand + " stop -- " + shellQuote(job_.switchUnit) + "; true; }; /bin/rm -f -- " +
                          shellQuote(wantsLinkPath());
    for (const SystemdUnitFile& unit : job_.units) command += " " + shellQuote(unitPath(unit.name));
    command += " && { " + systemctlCommand + " daemon-reload; true; }";
    return command;
}

Result<Done, LoginItemError> SystemdRegistrar::runAsAdministrator(const std::string& command) const {
    const auto run = administrator_->runAsAdministrator(command);
    if (run) return Done{};
    if (run.error().kind == PrivilegedRemovalError::Kind::userCancelled)
        return fail(LoginItemError{"The administrator prompt was cancelled.", true});
    return fail(LoginItemError{run.error().message, false});
}

void SystemdRegistrar::systemctl(std::vector<std::string> arguments) const {
    // "--user" has to come before the verb and addresses the user's own service manager.
    arguments.insert(arguments.begin(), "--user");
    (void)commands_->runWithStatus(systemctlPath, arguments);
}

}  // namespace corvanta
