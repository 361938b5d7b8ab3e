/*
 * Runs the leftover check inside the app and keeps its login item and notification permission in
 * step with the user's setting. Switching the check on resets its store, asks for permission,
 * registers the login item where needed and then starts a run. A run needs the discovered
 * applications and only one goes at a time, guarded by leftoverCheckRunning. Permission answers
 * can arrive out of order, so a change counter and an in-flight counter decide whether a run or a
 * status query may still publish what it learned.
 */
#include "app/model/AppModel.h"
#include "kit/leftover-check/LeftoverCheckPreference.h"

namespace corvanta {
namespace {

constexpr const char* logCategory = "leftover-check";
constexpr const char* openOnlyText =
    "The weekly leftover check runs only while Corvanta is open.  If it is switched off in Login Items, switch it on there.";
constexpr const char* approvalText =
    "Approve Corvanta's weekly leftover check in System Settings ▸ General ▸ Login Items & Extensions so it runs while "
    "Corvanta is closed.";

// Fifty attempts with a pause of 100'000 microseconds (0.1 s) each would come to about 5 seconds,
// so the reset belongs in detached work.
constexpr int resetAttempts = 50;
constexpr std::uint32_t resetPauseMicroseconds = 100'000;

}  // namespace

void AppModel::logLeftoverCheck(const std::string& line) const {
    if (environment_.logger) environment_.logger->log(logCategory, line);
}

void AppModel::runLeftoverCheckIfDue() {
    if (!leftoverCheckEnabled() || leftoverCheckRunning) return;
    // The installed applications are an input of the check, so before the first discovery the
    // request is only remembered in this flag.
    if (!hasDiscoveredApplications) {
        leftoverCheckWaitingForDiscovery = true;
        return;
    }
    LeftoverCheckRunner::Inputs inputs{
        .defaults = environment_.defaults,
        .store = leftoverCheckStore_,
        .installedApplications = applications(),
        .removedIdentities = removedIdentities(),
        .suppressedBackgroundItemLabels = neutralizedBackgroundItemLabels,
        .notifier = leftoverCheckNotifier_,
        .scan = leftoverCheckScanOverride_,
        .orphanScanner = environment_.orphanScanner,
    };
    // Compared again when the run ends: a different count means a permission question began or
    // ended meanwhile.
    const int asksChangesAtStart = leftoverCheckPermissionAskChanges;
    // Set before the work is posted, so a second call made before that work starts already returns
    // at the top.
    leftoverCheckRunning = true;
    auto task = makeTaskHandle<LeftoverCheckRunner::Result>();
    leftoverCheckTask = task;
    environment_.executor->post(whileAlive([this, inputs = std::move(inputs), asksChangesAtStart, task]() mutable {
        // The time is read when the posted work runs, not when the inputs were gathered.
        inputs.now = environment_.now();
        LeftoverCheckRunner::runIfDue(std::move(inputs), *environment_.executor,
                                      whileAlive([this, asksChangesAtStart, task](LeftoverCheckRunner::Result result) {
                                          finishLeftoverCheckRun(result, asksChangesAtStart, task);
                                      }));
    }));
}

void AppModel::finishLeftoverCheckRun(LeftoverCheckRunner::Result result, int asksChangesAtStart,
                                      const TaskHandle<LeftoverCheckRunner::Result>& task) {
    *task = result;
    logLeftoverCheck("in-app check: " + toString(result));
    // The run's finding counts only if no question is open and none began or ended since the run
    // started. A run that started at count 4 and ends at count 5 leaves the newer answer alone.
    if (result.kind == LeftoverCheckRunner::Result::Kind::notificationsOff && leftoverCheckPermissionAsksInFlight == 0 &&
        leftoverCheckPermissionAskChanges == asksChangesAtStart) {
        leftoverCheckNotificationsAllowed.set(false);
    }
    leftoverCheckRunning = false;
}

void AppModel::setLeftoverCheckEnabled(bool enabled) {
    if (!enabled) {
        (void)leftoverCheckJob().unregisterService();
        // With the check switched off there is no refused registration left to ask for again.
        leftoverCheckRegistrationFailed = false;
        leftoverCheckEnabled.set(false);
        LeftoverCheckPreference::setEnabled(false, *environment_.defaults);
        refreshBackgroundItemStatus();
        return;
    }
    leftoverCheckEnabled.set(true);
    LeftoverCheckPreference::setEnabled(true, *environment_.defaults);
    // A fresh state makes the check due at once and report every possible orphan it finds.
    environment_.executor->post(whileAlive([this] {
        environment_.executor->runDetached(
            TaskPriority::userInitiated,
            [store = leftoverCheckStore_] { return store.reset(resetAttempts, resetPauseMicroseconds); },
            whileAlive([this](bool) {
                // The count rises here and again in finishEnablingLeftoverCheck, so one whole
                // question takes it from 0 to 2. A run or query that started before or during the
                // question then finds another number and keeps its own answer to itself.
                ++leftoverCheckPermissionAskChanges;
                ++leftoverCheckPermissionAsksInFlight;
                // No value means the answer is not known while the question is open.
                leftoverCheckNotificationsAllowed.set(std::nullopt);
                leftoverCheckNotifier_->requestPermission(
                    whileAlive([this](bool allowed) { finishEnablingLeftoverCheck(allowed); }));
            }));
    }));
}

void AppModel::finishEnablingLeftoverCheck(bool allowed) {
    --leftoverCheckPermissionAsksInFlight;
    ++leftoverCheckPermissionAskChanges;
    leftoverCheckNotificationsAllowed.set(allowed);
    // The user may have switched the check off while the question was open. The answer is kept,
    // but no login item is registered and no run starts.
    if (!leftoverCheckEnabled()) return;
    const LoginItemStatus status = leftoverCheckJob().status();
    if (status == LoginItemStatus::requiresApproval) {
        setStatus(approvalText);
    } else if (status != LoginItemStatus::enabled) {
        auto registered = leftoverCheckJob().registerService();
        if (!registered) {
            // Remembered so that retryLeftoverCheckRegistrationIfNeeded can ask again later.
            leftoverCheckRegistrationFailed = true;
            setStatus(openOnlyText);
        } else if (registered.value() == HelperReadiness::needsApproval) {
            setStatus(approvalText);
        }
    }
    refreshBackgroundItemStatus();
    // Reached even when registration was refused, because the run inside the app does not depend
    // on the login item.
    runLeftoverCheckIfDue();
}

void AppModel::reconcileLeftoverCheck() {
    if (!leftoverCheckEnabled()) return;
    const LoginItemStatus status = leftoverCheckJob().status();
    // registerService is called only when the item is neither enabled nor waiting for approval;
    // the order of the conditions sees to that.
    if (status != LoginItemStatus::enabled && status != LoginItemStatus::requiresApproval &&
        !leftoverCheckJob().registerService()) {
        setStatus("The weekly leftover check can only run while Corvanta is open: its login item could not be registered.");
    }
    refreshLeftoverCheckNotificationStatus();
    runLeftoverCheckIfDue();
}

void AppModel::retryLeftoverCheckRegistrationIfNeeded() {
    if (!leftoverCheckRegistrationFailed || !leftoverCheckEnabled()) return;
    const LoginItemStatus status = leftoverCheckJob().status();
    HelperReadiness answer = readiness(status);
    if (status != LoginItemStatus::enabled && status != LoginItemStatus::requiresApproval) {
        auto registered = leftoverCheckJob().registerService();
        if (!registered) {
            logLeftoverCheck("login item asked again at the front: still refused");
            // The failure flag stays set on this path, so the next call tries once more.
            return;
        }
        answer = registered.value();
    }
    logLeftoverCheck("login item asked again at the front: " + toString(answer));
    leftoverCheckRegistrationFailed = false;
    // Only the refusal message is replaced. If the status line has moved on to something else, it
    // is left as it is.
    if (statusMessage() == openOnlyText) {
        setStatus(answer == HelperReadiness::needsApproval ? approvalText
                                                           : "The weekly leftover check will also run while Corvanta is closed.");
    }
    refreshBackgroundItemStatus();
}

void AppModel::refreshLeftoverCheckNotificationStatus() {
    if (!leftoverCheckEnabled()) return;
    const int asksChangesAtStart = leftoverCheckPermissionAskChanges;
    environment_.executor->post(whileAlive([this, asksChangesAtStart] {
        leftoverCheckNotifier_->canNotify(whileAlive([this, asksChangesAtStart](bool allowed) {
            // The same test as at the end of a run: an answer older than the latest permission
            // question is dropped.
            if (leftoverCheckPermissionAsksInFlight == 0 && leftoverCheckPermissionAskChanges == asksChangesAtStart) {
                leftoverCheckNotificationsAllowed.set(allowed);
            }
        }));
    }));
}

}  // namespace corvanta
