/*
 * Registers one background job with systemd through unit files and a link, by one of two routes
 * fixed at construction. A user job writes its files in this process and calls systemctl --user; a
 * system job becomes one shell text handed to the administrator prompt. Status is worked out from
 * the disk at each call. Registration passes mayRegister() first, then writes units and link,
 * reloads systemd and starts the switch unit, taking its files away again when a step fails.
 * Repair joins removal and installation, and marks its error when the job was removed but not put
 * back.
 */
#include "app/services/SystemdRegistrar.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/services/AppleScriptAdministratorRunner.h"
#include "app/services/SystemdQuoting.h"
#include "kit/removal/ElevatedTrashCommand.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/xpc/PeerTrust.h"

namespace corvanta {
namespace {

using ElevatedTrashCommand::shellQuote;

LoginItemError fileError(const std::string& what, const std::string& path, int code) {
    return {"Could not " + what + " " + path + ": " + std::strerror(code), false};
}

// lstat does not follow a link, so a link in place of a unit file does not count, even if it leads
// to a regular file.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A dangling link counts as present. That matters for the wants link, where the link itself
// switches the job on.
bool isPresent(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A file that is already gone is success, so removal can be repeated or run after a half-finished
// write.
Result<Done, LoginItemError> removeIfPresent(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(fileError("remove", path, errno));
    return Done{};
}

// The copy keeps the source's size and modification time, so a new version shows as a difference.
bool isCopyOf(const std::string& copy, const std::string& source) {
    struct stat copied {};
    struct stat original {};
    if (!isRootControlledPath(copy, PathKind::regularFile) || ::stat(copy.c_str(), &copied) != 0 ||
        ::stat(source.c_str(), &original) != 0)
        return false;
    // installCommand() copies with "install -p", which carries the modification time over; without
    // that option a fresh copy would not match here.
    return copied.st_size == original.st_size && copied.st_mtim.tv_sec == original.st_mtim.tv_sec &&
           copied.st_mtim.tv_nsec == original.st_mtim.tv_nsec;
}

// The nearest folder of `path` that exists.
std::string existingAncestor(std::string path) {
    while (path != "/" && !isPresent(path)) path = paths::deletingLastPathComponent(path);
    // For an absolute path the climb ends at "/" at the latest. With only /usr/lib on disk,
    // /usr/lib/a/b gives /usr/lib.
    return path;
}

// The first of the client and the code it loads from its bundle that a user other than root could
// change. An absent library folder counts when nobody else could make it.
std::optional<std::string> clientCodeNotRootControlled(const SystemdRootCopy& copy) {
    constexpr std::size_t maxLibraries = 256;
    if (!isRootControlledPath(copy.client, PathKind::regularFile)) return copy.client;
    const std::string clientFolder = paths::deletingLastPathComponent(copy.client);
    if (!isRootControlledPath(clientFolder, PathKind::directory)) return clientFolder;
    if (!isPresent(copy.clientLibraries)) {
        const std::string parent = paths::deletingLastPathComponent(copy.clientLibraries);
        if (!isRootControlledPath(parent, PathKind::directory)) return parent;
        return std::nullopt;
    }
    if (!isRootControlledPath(copy.clientLibraries, PathKind::directory)) return copy.clientLibraries;
    const auto libraries = listDirectory(copy.clientLibraries, {.maxEntries = maxLibraries});
    // A folder that cannot be listed is reported as changeable, so doubt refuses the registration.
    if (!libraries) return copy.clientLibraries;
    for (const std::string& name : libraries.value()) {
        const std::string library = paths::appendingPathComponent(copy.clientLibraries, name);
        if (!isRootControlledPath(library, PathKind::regularFile)) return library;
    }
    return std::nullopt;
}

// A failed repair command ends its output with one of these lines, after the words of the steps,
// which it holds back until then: nothing a step prints can come last.
constexpr std::string_view removalFailedLine = "corvanta-repair: the removal failed";
// repairCommand() prints these constants and repairError() compares whole lines with them, so the
// two must stay different from each other.
constexpr std::string_view reinstallFailedLine = "corvanta-repair: removed, the installation failed";

// The error of a failed repair command, without its last line, and whether the removal half had
// succeeded. Output that ends otherwise (the prompt refused or dismissed) means nothing ran.
LoginItemError repairError(LoginItemError error) {
    const std::string& output = error.description;
    const std::size_t newline = output.rfind('\n');
    // The last line is what follows the last newline, so the comparison relies on output that has
    // no newline at its end.
    const std::string_view lastLine =
        newline == std::string::npos ? std::string_view(output) : std::string_view(output).substr(newline + 1);
    if (lastLine != removalFailedLine && lastLine != reinstallFailedLine) return error;
    error.unregistered = lastLine == reinstallFailedLine;
    // Copied out before the description is overwritten, because output and lastLine both refer to
    // that same string.
    const std::string message = newline == std::string::npos ? std::string() : output.substr(0, newline);
    // A step that failed without a word leaves an empty first line before the marker; the runner's
    // general sentence then stands in for a blank message.
    error.description = message.empty() ? AppleScriptAdministratorRunner::failedSentence : message;
    return error;
}

// The words of systemctl win. The status is named only when it printed nothing, as in "systemctl
// start failed with status 5."
LoginItemError systemctlError(const CommandResult& result, const std::string& verb) {
    if (!result.output.empty()) return {result.output, false};
    return {"systemctl " + verb + " failed with status " + std::to_string(result.status) + ".", false};
}

}  // namespace

// The two factories set exactly one of the pointers, and the methods tell a system job by
// administrator_ not being null. Both objects belong to the caller and must outlive the registrar.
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
    // A relative or empty XDG_CONFIG_HOME is ignored, as the XDG base directory specification
    // asks; otherwise the unit folder would depend on the current folder.
    const std::string base =
        configHome != nullptr && configHome[0] == '/' ? configHome : paths::appendingPathComponent(homeFolder(), ".config");
    return paths::appendingPathComponent(paths::appendingPathComponent(base, "systemd"), "user");
}

bool SystemdRegistrar::systemdIsRunning() {
    struct stat info {};
    return ::lstat("/run/systemd/system", &info) == 0 && S_ISDIR(info.st_mode);
}

std::string SystemdRegistrar::unitPath(const std::string& name) const {
    return paths::appendingPathComponent(unitFolder_, name);
}

// With wantedBy "default.target" and switchUnit "a.timer", the link is
// default.target.wants/a.timer inside the unit folder.
std::string SystemdRegistrar::wantsLinkPath() const {
    return paths::appendingPathComponent(unitPath(job_.wantedBy + ".wants"), job_.switchUnit);
}

// For a root job the program is a copy that the installation has yet to make, so the file to look
// for is its source.
const std::string& SystemdRegistrar::requiredProgram() const {
    return job_.rootCopy ? job_.rootCopy->source : job_.program;
}

bool SystemdRegistrar::unitsAsWritten() const {
    // Without this test an empty list would pass the loop below and a job without units would read
    // as registered.
    if (job_.units.empty()) return false;
    for (const SystemdUnitFile& unit : job_.units) {
        const std::string path = unitPath(unit.name);
        if (!isRegularFile(path)) return false;
        // The limit is one byte above the expected size, so a file with text added at its end does
        // not pass as equal. Contents are compared for root jobs only; a user job's files need
        // only exist.
        if (job_.rootCopy && readFile(path, unit.contents.size() + 1).valueOr("") != unit.contents) return false;
    }
    return !job_.rootCopy || isCopyOf(job_.program, job_.rootCopy->source);
}

LoginItemStatus SystemdRegistrar::status() const {
    if (!serviceManagerRunning()) return LoginItemStatus::unknown;
    // The link is looked at only once the units match, so a root job with foreign units reads as
    // not registered even while it is linked.
    if (unitsAsWritten()) return isPresent(wantsLinkPath()) ? LoginItemStatus::enabled : LoginItemStatus::requiresApproval;
    return pathExists(requiredProgram()) ? LoginItemStatus::notRegistered : LoginItemStatus::notFound;
}

Result<Done, LoginItemError> SystemdRegistrar::mayRegister() const {
    if (!serviceManagerRunning())
        return fail(LoginItemError{"Background jobs cannot be registered because systemd is not running.", false});
    if (!pathExists(requiredProgram()))
        return fail(LoginItemError{"The job's program was not found at " + requiredProgram() + ".", false});
    // This judges the path the unit will start, which for a root job is the place of the copy and
    // not the source.
    if (auto refused = SystemdQuoting::programRefusal(job_.program)) return fail(LoginItemError{*refused, false});
    if (!job_.rootCopy) return Done{};
    std::optional<std::string> changeable = clientCodeNotRootControlled(*job_.rootCopy);
    if (!changeable && !isRootControlledPath(job_.rootCopy->source, PathKind::regularFile))
        changeable = job_.rootCopy->source;
    if (changeable)
        return fail(LoginItemError{"Password-free removal needs Corvanta installed where only an administrator can "
                                   "change it, and " + *changeable + " is not.", false});
    // The copy's folder may not exist yet. The nearest existing folder above it is judged instead,
    // since whoever can write there could make the missing ones first.
    const std::string folder = existingAncestor(paths::deletingLastPathComponent(job_.program));
    if (!isRootControlledPath(folder, PathKind::directory))
        return fail(LoginItemError{"The helper cannot be installed because " + folder +
                                       " can be changed by users other than an administrator.", false});
    return Done{};
}

Result<Done, LoginItemError> SystemdRegistrar::registerJob() const {
    if (auto allowed = mayRegister(); !allowed) return allowed;
    if (administrator_ != nullptr) return runAsAdministrator(installCommand());
    // A failed write may leave some units behind, so they are removed; the write error is
    // returned, whatever the clean-up gives.
    if (auto written = writeUserUnits(); !written) {
        (void)removeUserUnits();
        return written;
    }
    // The reload comes before the start, so that systemd works from the files just written.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"daemon-reload"}, std::vector<std::string>{"start", job_.switchUnit}}) {
        const CommandResult result = systemctl(arguments);
        if (result.status == 0) continue;
        (void)removeUserUnits();
        (void)systemctl({"daemon-reload"});
        // The result was taken before the clean-up, so the message is that of the refused call,
        // and the first argument is its verb.
        return fail(systemctlError(result, arguments.front()));
    }
    return Done{};
}

// mayRegister() is not asked here: a job must stay removable when its program is missing or its
// folders no longer qualify.
Result<Done, LoginItemError> SystemdRegistrar::unregisterJob() const {
    if (administrator_ != nullptr) return runAsAdministrator(removeCommand());
    // The job is stopped while its unit file is still there, and systemd reloads only after the
    // files are gone, so that it forgets them.
    if (serviceManagerRunning()) (void)systemctl({"stop", job_.switchUnit});
    if (auto removed = removeUserUnits(); !removed) return removed;
    if (serviceManagerRunning()) (void)systemctl({"daemon-reload"});
    return Done{};
}

Result<Done, LoginItemError> SystemdRegistrar::reregisterJob() const {
    // Checked before anything is removed, so a refusal leaves the present registration as it is.
    if (auto allowed = mayRegister(); !allowed) return allowed;
    if (administrator_ != nullptr) {
        const auto repaired = runAsAdministrator(repairCommand());
        if (!repaired) return fail(repairError(repaired.error()));
        return Done{};
    }
    if (auto removed = unregisterJob(); !removed) return removed;
    const auto registered = registerJob();
    if (registered) return Done{};
    LoginItemError error = registered.error();
    // The removal has succeeded by now, so the job is gone whatever made the registration fail.
    error.unregistered = true;
    return fail(std::move(error));
}

Result<Done, LoginItemError> SystemdRegistrar::writeUserUnits() const {
    const std::string wantsFolder = paths::deletingLastPathComponent(wantsLinkPath());
    // The wants folder lies inside the unit folder, so creating it with its parents also provides
    // the place for the units.
    if (auto made = createDirectories(wantsFolder); !made) return fail(fileError("create", wantsFolder, made.error().code));
    // Units are written before the link, so a failed write leaves no new link behind.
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
        // unlink can overwrite errno, so the code of the failed rename is kept before the
        // clean-up.
        const int code = errno;
        (void)::unlink(fresh.c_str());
        return fail(fileError("create", link, code));
    }
    return Done{};
}

// The link goes first: if a later file cannot be removed, the job is at least no longer switched
// on.
Result<Done, LoginItemError> SystemdRegistrar::removeUserUnits() const {
    if (auto removed = removeIfPresent(wantsLinkPath()); !removed) return removed;
    for (const SystemdUnitFile& unit : job_.units)
        if (auto removed = removeIfPresent(unitPath(unit.name)); !removed) return removed;
    return Done{};
}

std::string SystemdRegistrar::createdFoldersRecord() const {
    return paths::appendingPathComponent(paths::deletingLastPathComponent(job_.program), "created-folders");
}

std::string SystemdRegistrar::removeCreatedFolders() const {
    // The record is read before it is deleted, and deleted before rmdir, since it would keep the
    // copy's folder from being empty. With /a and /a/b recorded and the copy in /a/b/c, rmdir gets
    // /a/b/c, /a/b, /a. The closing "true" makes these steps succeed even when a folder stays, so
    // an && chain goes on.
    const std::string record = shellQuote(createdFoldersRecord());
    // The record lists parents first; the copy's own folder goes first, then children before parents.
    return "folders=$(/usr/bin/tac -- " + record + " 2>/dev/null); /bin/rm -f -- " + record +
           "; printf '%s\\n' " + shellQuote(paths::deletingLastPathComponent(job_.program)) +
           " \"$folders\" | /usr/bin/xargs /bin/rmdir --ignore-fail-on-non-empty 2>/dev/null; true";
}

// The steps form one && chain in the order folders, record, copy, units, link; the first failure
// runs undo and exits with 1. The umask of 022 leaves new folders and units writable by root
// alone. Paths and unit contents must pass through shellQuote, because the text is run by a root
// shell.
std::string SystemdRegistrar::installCommand() const {
    const std::string link = wantsLinkPath();
    const std::string wantsFolder = shellQuote(paths::deletingLastPathComponent(link));
    // Both systemctl calls run inside message=$(...), which passes on their exit status. A refusal
    // therefore still reaches undo, and the captured words are printed, or "systemctl failed."
    // when there were none.
    const std::string systemctlCommand = shellQuote(systemctlPath);
    std::string written = shellQuote(link);
    for (const SystemdUnitFile& unit : job_.units) written += " " + shellQuote(unitPath(unit.name));
    // makeFolder makes missing parents first and adds each new folder to "made". With only
    // /usr/lib present, /usr/lib/a/b records /usr/lib/a, then /usr/lib/a/b. The record is appended
    // to, so a second installation that makes no folder keeps what the first one recorded.
    std::string steps;
    std::string undo = "/bin/rm -f -- " + written;
    if (job_.rootCopy) {
        const std::string folderPath = paths::deletingLastPathComponent(job_.program);
        const std::string folder = shellQuote(folderPath);
        // The copy is written beside its final name and renamed within the folder, so the job's
        // program is not seen half written.
        const std::string fresh = shellQuote(job_.program + ".new");
        undo += " " + shellQuote(job_.program) + " " + fresh + "; " + removeCreatedFolders();
        // Our own folder is made root's whatever was there; the folders made on the way to it and
        // to the link are recorded there, so that switching off removes them again. A running
        // helper keeps its old file.
        steps += "makeFolder " + shellQuote(paths::deletingLastPathComponent(folderPath)) + " && /bin/mkdir -p -- " +
                 folder + " && /bin/chown root:root -- " + folder + " && /bin/chmod 0755 -- " + folder +
                 " && makeFolder " + wantsFolder + " && printf '%s' \"$made\" >> " +
                 shellQuote(createdFoldersRecord()) + " && /usr/bin/install -p -o root -g root -m 0755 -- " +
                 shellQuote(job_.rootCopy->source) + " " + fresh + " && /bin/mv -f -- " + fresh + " " +
                 shellQuote(job_.program);
    } else {
        // Without a root copy there is no folder of our own to hold a record, so a wants folder
        // made here stays after removal.
        steps += "makeFolder " + wantsFolder;
    }
    // The contents are an argument to '%s' and not the format, so percent signs and backslashes in
    // a unit are written as they are.
    for (const SystemdUnitFile& unit : job_.units)
        steps += " && printf '%s' " + shellQuote(unit.contents) + " > " + shellQuote(unitPath(unit.name));
    // The link comes last, when the files it depends on are complete. With -n an old link is
    // replaced itself, even if it leads to a folder.
    steps += " && /bin/ln -sfn -- " + shellQuote(unitPath(job_.switchUnit)) + " " + shellQuote(link);
    // What systemd refuses is taken away again, and its words are the command's message.
    return "umask 022\nmade=\n"
           "makeFolder() { [ -d \"$1\" ] || { makeFolder \"$(/usr/bin/dirname -- \"$1\")\" && /bin/mkdir -- \"$1\" && "
           "made=\"$made$1\n\"; }; }\n"
           "undo() { " + undo + "; }\n{ " + steps + "; } || { undo; exit 1; }\n" +
           "message=$(" + systemctlCommand + " daemon-reload 2>&1) && message=$(" + systemctlCommand + " start -- " +
           shellQuote(job_.switchUnit) + " 2>&1) || { undo; " + systemctlCommand +
           " daemon-reload >/dev/null 2>&1; printf '%s\\n' \"${message:-systemctl failed.}\" >&2; exit 1; }\n";
}

// The exit status is that of rm: stop and reload are each followed by "true", so a job that is not
// running or not known cannot block the removal, and -f passes over missing files.
std::string SystemdRegistrar::removeCommand() const {
    const std::string systemctlCommand = shellQuote(systemctlPath);
    std::string units;
    for (const SystemdUnitFile& unit : job_.units) units += " " + shellQuote(unit.name);
    std::string command = "{ " + systemctlCommand + " stop --" + units + "; true; }; /bin/rm -f -- " +
                          shellQuote(wantsLinkPath());
    for (const SystemdUnitFile& unit : job_.units) command += " " + shellQuote(unitPath(unit.name));
    // The folders come after the copy is deleted, because rmdir removes only empty ones.
    if (job_.rootCopy) command += " " + shellQuote(job_.program) + " && { " + removeCreatedFolders() + "; }";
    command += " && { " + systemctlCommand + " daemon-reload; true; }";
    return command;
}

// Each half runs in a subshell of its own with its words held back, so the line that names the
// failed half comes last.
std::string SystemdRegistrar::repairCommand() const {
    // The subshell also confines the "exit 1" of the installation text; without it the shell would
    // end before the marker line is printed.
    const auto half = [](const std::string& command, std::string_view failedLine) {
        return "message=$( (" + command + "\n) 2>&1 ) || { printf '%s\\n%s\\n' \"$message\" " +
               shellQuote(std::string(failedLine)) + " >&2; exit 1; }\n";
    };
    // A failed first half exits the whole text, so the installation never runs after a failed
    // removal, and its marker proves that the removal succeeded.
    return half(removeCommand(), removalFailedLine) + half(installCommand(), reinstallFailedLine);
}

Result<Done, LoginItemError> SystemdRegistrar::runAsAdministrator(const std::string& command) const {
    const auto run = administrator_->runAsAdministrator(command);
    if (run) return Done{};
    // A cancelled prompt is the one error built here whose second field is true, which lets it be
    // told from a real failure.
    if (run.error().kind == PrivilegedRemovalError::Kind::userCancelled)
        return fail(LoginItemError{"The administrator prompt was cancelled.", true});
    return fail(LoginItemError{run.error().message, false});
}

// For user jobs only: commands_ is null for a system job, whose systemctl calls are part of the
// shell text.
CommandResult SystemdRegistrar::systemctl(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), "--user");
    return commands_->runWithStatus(systemctlPath, arguments);
}

}  // namespace corvanta
