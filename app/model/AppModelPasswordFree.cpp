#include "app/model/AdminRemovalAdvisory.h"
#include "app/model/AppModel.h"
#include "app/model/RelaunchScript.h"
#include "shared/Identifiers.h"

namespace corvanta {
namespace {

constexpr const char* setupFailedSentence =
    "Password-free setup could not be completed. Keep Corvanta in your Applications folder and try again. You can "
    "still remove protected items with your administrator password. (";
constexpr const char* repairUnregisterFailedSentence =
    "The helper could not be removed for repair. You can still remove protected items with your administrator "
    "password. (";
constexpr const char* notReinstalledSentence =
    "The helper could not be reinstalled yet. Wait a moment, then choose Install Helper. You can still remove "
    "protected items with your administrator password.";

bool enabledOrAwaitingApproval(LoginItemStatus status) {
    return status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
}

// A user who may not use the helper has no password-free removal, whatever is installed.
HelperReadiness helperReadinessFor(LoginItemStatus status, bool mayUseHelper) {
    return mayUseHelper ? readiness(status) : HelperReadiness::unavailable;
}

// The helper could not be reached at all, as before its socket listens; a helper that was reached
// and then failed or timed out is not waited for.
bool notListeningYet(const PrivilegedRemovalError& error) {
    return error.kind == PrivilegedRemovalError::Kind::helperUnreachable;
}

bool complete(const PasswordFreeSetup& setup) {
    return setup.helper == HelperReadiness::ready && setup.helperResponds != false && setup.fullDiskAccess &&
           !setup.reopenNeeded;
}

}  // namespace

void AppModel::sampleFullDiskAccess() {
    const bool granted = environment_.passwordFree.fullDiskAccessProbe();
    if (!fullDiskAccessAtLaunch) fullDiskAccessAtLaunch = granted;
    fullDiskAccessGranted.setIfChanged(granted);
}

void AppModel::samplePendingHelperReadiness() {
    pendingHelperReadiness.set(helperReadinessFor(helperManager().status(), environment_.passwordFree.mayUseHelper()));
    sampleFullDiskAccess();
}

void AppModel::refreshHelperReadiness() {
    helperReadiness.setIfChanged(helperReadinessFor(helperManager().status(), environment_.passwordFree.mayUseHelper()));
    sampleFullDiskAccess();
    probeHelperIfNeeded();
}

void AppModel::probeHelperIfNeeded() {
    if (helperReadiness() != HelperReadiness::ready) {
        helperResponds.set(std::nullopt);
        return;
    }
    // An answer or its absence is kept until a reset (not ready, the setup dialog opening, a repair,
    // a finished setup). While a setup or repair command runs, the units may be there before the
    // socket: the probe waits for the command's end.
    if (helperResponds() || helperProbeInFlight || helperCommandRunning) return;
    helperProbeInFlight = true;
    askHelperVersion(0, helperCommandsStarted);
}

// Any version counts as an answer here; only a permanent delete demands the current one.
void AppModel::askHelperVersion(int attempt, std::uint64_t commandsStarted) {
    if (commandsStarted != helperCommandsStarted) return;
    environment_.executor->runDetached(
        TaskPriority::unspecified, [askVersion = environment_.passwordFree.helperVersion] { return askVersion(); },
        whileAlive([this, attempt, commandsStarted](Result<std::string, PrivilegedRemovalError> version) {
            // Asked before a setup or repair command: it speaks of the helper as it was.
            if (commandsStarted != helperCommandsStarted) return;
            const bool ready = helperReadiness() == HelperReadiness::ready;
            if (!version && ready && helperProbeAwaitsStart && notListeningYet(version.error()) &&
                attempt + 1 < helperProbeTries) {
                environment_.executor->postAfter(helperProbeWait, whileAlive([this, attempt, commandsStarted] {
                                                     askHelperVersion(attempt + 1, commandsStarted);
                                                 }));
                return;
            }
            helperProbeInFlight = false;
            if (!ready) return;
            helperProbeAwaitsStart = false;
            helperResponds.set(version.ok());
        }));
}

PasswordFreeSetup AppModel::passwordFreeSetup(HelperReadiness helper) const {
    const auto& system = environment_.passwordFree;
    return PasswordFreeSetup{
        .helper = helper,
        .fullDiskAccess = fullDiskAccessGranted(),
        // An absent launch sample needs no reopen.
        .reopenNeeded = fullDiskAccessGranted() && fullDiskAccessAtLaunch == false,
        .helperResponds = helper == HelperReadiness::ready ? helperResponds() : std::nullopt,
        .backgroundSectionName = backgroundSectionName(system.macOSMajorVersion),
        .appFolderName = appFolderName(system.applicationBundlePath),
    };
}

bool AppModel::pendingPasswordFreeReady() const {
    return pendingHelperReadiness() == HelperReadiness::ready && helperResponds() != false &&
           fullDiskAccessGranted() && !passwordFreeSetup(HelperReadiness::ready).reopenNeeded;
}

bool AppModel::selectionRequiresAdministrator() const { return selectionAdminCount() > 0; }

int AppModel::selectionAdminCount() const {
    int count = 0;
    for (const FileFinding& finding : trashConfirmationFindings()) count += finding.requiresAdministrator() ? 1 : 0;
    return count;
}

std::optional<std::string> AppModel::adminRemovalAdvisory() const {
    if (!selectionRequiresAdministrator()) return std::nullopt;
    return corvanta::adminRemovalAdvisory(selectionAdminCount(), pendingHelperReadiness(), pendingPasswordFreeReady());
}

// Registering the helper may ask for the administrator password and the version request waits for
// the helper: both run detached while the model shows its flow running.
void AppModel::ensureHelperReadyForTrashAction(bool requireCurrentVersion, std::function<void(bool)> then) {
    if (!environment_.passwordFree.mayUseHelper())
        return afterHelperRegistration(HelperReadiness::unavailable, requireCurrentVersion, std::move(then));
    const LoginItemStatus status = helperManager().status();
    if (status == LoginItemStatus::enabled) return finishHelperReadiness(requireCurrentVersion, std::move(then));
    if (status == LoginItemStatus::requiresApproval)
        return afterHelperRegistration(HelperReadiness::needsApproval, requireCurrentVersion, std::move(then));
    beginHelperCommand();
    environment_.executor->runDetached(
        TaskPriority::userInitiated, [manager = helperManager_] { return manager->registerService(); },
        whileAlive([this, requireCurrentVersion, then = std::move(then)](
                       Result<HelperReadiness, LoginItemError> registered) mutable {
            endHelperCommand();
            if (registered) helperProbeAwaitsStart = true;
            afterHelperRegistration(registered ? registered.value() : HelperReadiness::unavailable,
                                    requireCurrentVersion, std::move(then));
        }));
}

void AppModel::afterHelperRegistration(HelperReadiness found, bool requireCurrentVersion,
                                       std::function<void(bool)> then) {
    pendingHelperReadiness.set(found);
    refreshHelperReadiness();
    if (found == HelperReadiness::unavailable) return then(false);
    if (found != HelperReadiness::ready) {
        pendingHelperSetupInfo.set(true);
        return then(false);
    }
    finishHelperReadiness(requireCurrentVersion, std::move(then));
}

void AppModel::finishHelperReadiness(bool requireCurrentVersion, std::function<void(bool)> then) {
    refreshHelperReadiness();
    if (!complete(passwordFreeSetup(helperReadiness()))) {
        pendingHelperSetupInfo.set(true);
        return then(false);
    }
    if (!requireCurrentVersion) return then(true);
    beginFlow();
    environment_.executor->runDetached(
        TaskPriority::userInitiated,
        [askVersion = environment_.passwordFree.helperVersion] {
            const auto version = askVersion();
            return version.ok() && version.value() == cvHelperVersion;
        },
        whileAlive([this, then = std::move(then)](bool current) {
            endFlow();
            then(current);
        }));
}

void AppModel::installPrivilegedHelper() { registerPrivilegedHelper(false); }

void AppModel::switchOnPrivilegedHelper() { registerPrivilegedHelper(true); }

void AppModel::registerPrivilegedHelper(bool evenWhenSwitchedOff) {
    helperSetupError.set(std::nullopt);
    const LoginItemStatus status = helperManager().status();
    const bool switchedOff = status == LoginItemStatus::requiresApproval;
    if (enabledOrAwaitingApproval(status) && !(evenWhenSwitchedOff && switchedOff)) {
        return finishInstallingHelper(readiness(status));
    }
    beginHelperCommand();
    environment_.executor->runDetached(
        TaskPriority::userInitiated, [manager = helperManager_] { return manager->registerService(); },
        whileAlive([this](Result<HelperReadiness, LoginItemError> registered) {
            endHelperCommand();
            if (registered) return finishInstallingHelper(registered.value());
            if (helperManager().status() == LoginItemStatus::requiresApproval) {
                pendingHelperReadiness.set(HelperReadiness::needsApproval);
                trashConfirmation_.cancel();
                pendingHelperSetupInfo.set(true);
            } else {
                pendingHelperReadiness.set(HelperReadiness::unavailable);
                helperSetupError.set(setupFailedSentence + registered.error().description + ")");
            }
            refreshHelperReadiness();
        }));
}

// Whatever was heard from the helper before speaks of the one before setup: the probe that waits
// for the new socket decides.
void AppModel::finishInstallingHelper(HelperReadiness found) {
    forgetHelperAnswer();
    helperProbeAwaitsStart = true;
    pendingHelperReadiness.set(found);
    trashConfirmation_.cancel();
    pendingHelperSetupInfo.set(true);
    refreshHelperReadiness();
}

// Removing and installing the helper again is one administrator prompt; the readiness probe that
// follows waits for the new socket.
void AppModel::repairHelper() {
    helperSetupError.set(std::nullopt);
    beginHelperCommand();
    environment_.executor->runDetached(
        TaskPriority::userInitiated, [manager = helperManager_] { return manager->reregisterService(); },
        whileAlive([this](Result<HelperReadiness, LoginItemError> repaired) {
            endHelperCommand();
            if (!repaired && !repaired.error().unregistered) {
                // The prompt was dismissed or the removal refused: told as such whatever the readiness.
                helperSetupError.set(repairUnregisterFailedSentence + repaired.error().description + ")");
                refreshHelperReadiness();
                return;
            }
            helperResponds.set(std::nullopt);
            helperProbeAwaitsStart = true;
            refreshHelperReadiness();
            if (!repaired || helperReadiness() == HelperReadiness::notInstalled)
                helperSetupError.set(notReinstalledSentence);
        }));
}

// An answer asked for before the command began is dropped when it comes.
void AppModel::beginHelperCommand() {
    beginFlow();
    helperCommandRunning = true;
    ++helperCommandsStarted;
    helperProbeInFlight = false;
}

void AppModel::endHelperCommand() {
    endFlow();
    helperCommandRunning = false;
}

void AppModel::openHelperSetupInfo() {
    helperSetupError.set(std::nullopt);
    if (!helperProbeInFlight) helperResponds.set(std::nullopt);  // the next refresh probes again
    refreshHelperReadiness();
    trashConfirmation_.cancel();
    pendingHelperSetupInfo.set(true);
}

void AppModel::quitAndReopen() {
    const auto& system = environment_.passwordFree;
    // Started detached, so it outlives this process; when it cannot start, Corvanta keeps running.
    if (system.startDetached(relaunchCommand(system.processID, system.relaunchPath))) system.terminateApplication();
}

void AppModel::closeHelperSetupInfo() {
    pendingHelperSetupInfo.set(false);
    helperSetupError.set(std::nullopt);
}

void AppModel::forgetHelperAnswer() {
    if (!helperProbeInFlight) helperResponds.set(std::nullopt);
}

}  // namespace corvanta
