#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/model/LoginItemLifecycle.h"
#include "kit/common/CommandRunning.h"
#include "kit/removal/PrivilegedShellRunning.h"

namespace corvanta {

struct SystemdUnitFile {
    std::string name;  // "com.dwo.corvanta.sentinel.service"
    std::string contents;
    friend bool operator==(const SystemdUnitFile&, const SystemdUnitFile&) = default;
};

// A job that runs as root never starts a file the user may change: the administrator command
// copies `source` from the bundle to the job's program, root-owned, and the job serves only
// `client`. Registration is refused unless only root can change `source`, `client` and the code
// the client loads from its bundle: its own folder (Qt looks there for plug-ins) and
// `clientLibraries`, the folder its run path names, with every file in it.
struct SystemdRootCopy {
    std::string source;
    std::string client;
    std::string clientLibraries;
};

// One job of the application as unit files: it is switched on by a link to `switchUnit` in the
// ".wants" folder of `wantedBy`, as `systemctl enable` makes it.
struct SystemdJob {
    std::vector<SystemdUnitFile> units;
    std::string switchUnit;
    std::string wantedBy;
    std::string program;  // the executable the job starts
    std::optional<SystemdRootCopy> rootCopy;
};

// The service manager's registration of one job, kept in unit files: all unit files present and
// linked is enabled; present but not linked (switched off with `systemctl disable`) awaits the
// user's approval; absent is not registered, or not found when the job's program (or the file it
// is copied from) is missing. A root job whose units or copy are not the ones this application
// writes (another version, another client) is not registered. Without a running systemd the
// status is unknown and nothing can be registered.
// A registration that systemctl refuses (reload or start) removes what it wrote and fails with
// systemctl's message. Unregistering tells systemctl best effort.
class SystemdRegistrar {
public:
    // A user unit: written directly, systemctl --user.
    static SystemdRegistrar userJob(SystemdJob job, std::string unitFolder, const CommandRunning& commands);
    // A system unit: written by one shell command through the administrator prompt, which also
    // runs systemctl.
    static SystemdRegistrar systemJob(SystemdJob job, std::string unitFolder, PrivilegedShellRunning& administrator);

    // The folder of the user's own units: $XDG_CONFIG_HOME/systemd/user, else ~/.config/systemd/user.
    static std::string userUnitFolder();
    static constexpr const char* systemUnitFolder = "/etc/systemd/system";

    LoginItemStatus status() const;
    Result<Done, LoginItemError> registerJob() const;
    // Stops the job and removes its files; nothing to remove is no error.
    Result<Done, LoginItemError> unregisterJob() const;
    // Unregisters, then registers; a system job asks the administrator prompt once for both. A
    // failure after the unregistration is marked `unregistered`.
    Result<Done, LoginItemError> reregisterJob() const;

    // Answers whether systemd manages this system; replaceable for tests.
    std::function<bool()> serviceManagerRunning = &systemdIsRunning;
    std::string systemctlPath = "/bin/systemctl";

    // systemd's own test: its runtime folder exists.
    static bool systemdIsRunning();

private:
    SystemdRegistrar(SystemdJob job, std::string unitFolder, const CommandRunning* commands,
                     PrivilegedShellRunning* administrator);

    // The one command the administrator prompt runs for a system job.
    std::string installCommand() const;
    std::string removeCommand() const;
    // Removal, then installation; a failure names the half that failed.
    std::string repairCommand() const;
    // Beside the root copy: the folders the install command made on the way to the copy's folder
    // and to the link, one a line, parents first.
    std::string createdFoldersRecord() const;
    // Shell steps that remove the copy's folder and the recorded folders where they are empty.
    std::string removeCreatedFolders() const;
    // The file that must exist before the job can be registered.
    const std::string& requiredProgram() const;
    bool unitsAsWritten() const;
    Result<Done, LoginItemError> mayRegister() const;
    std::string unitPath(const std::string& name) const;
    std::string wantsLinkPath() const;
    Result<Done, LoginItemError> writeUserUnits() const;
    Result<Done, LoginItemError> removeUserUnits() const;
    Result<Done, LoginItemError> runAsAdministrator(const std::string& command) const;
    CommandResult systemctl(std::vector<std::string> arguments) const;

    SystemdJob job_;
    std::string unitFolder_;
    const CommandRunning* commands_;          // user jobs
    PrivilegedShellRunning* administrator_;  // system jobs
};

}  // namespace corvanta
