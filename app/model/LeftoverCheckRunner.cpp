/*
 * Carries one leftover check from its first gate to a single Result handed to `done`. The
 * preference, the lock, the due time and the notification permission are tested in turn, and the
 * first that fails ends the run before any scan. The scan runs in the background; report then
 * compares its groups with the keys stored earlier and posts a notification if something is new. A
 * shared Run keeps inputs, state and lock alive between these steps.
 */
#include "app/model/LeftoverCheckRunner.h"

#include "kit/leftover-check/LeftoverCheckPolicy.h"
#include "kit/leftover-check/LeftoverCheckPreference.h"

namespace corvanta {
namespace {

using CheckResult = LeftoverCheckRunner::Result;

// One run's state between its asynchronous steps; the lock is held until `finish`.
struct Run {
    LeftoverCheckRunner::Inputs inputs;
    std::function<void(CheckResult)> done;
    std::optional<LeftoverCheckLock> lock;
    LeftoverCheckState state;

    // Needs a held lock, which runIfDue ensures by making a Run after acquiring it. The release
    // comes first, so `done` runs without the lock.
    void finish(CheckResult result) {
        lock->release();
        done(result);
    }
};

// Runs on the background thread with its own copy of the inputs. A supplied application list
// replaces discovery, and a supplied scan step replaces the scanner.
std::vector<OrphanGroup> scanGroups(const LeftoverCheckRunner::Inputs& inputs) {
    const auto installed = inputs.installedApplications ? *inputs.installedApplications : inputs.discover();
    if (inputs.scan) return inputs.scan(installed, inputs.removedIdentities);
    return inputs.orphanScanner.scan(installed, inputs.removedIdentities, inputs.suppressedBackgroundItemLabels).groups;
}

void report(const std::shared_ptr<Run>& run, const std::vector<OrphanGroup>& groups) {
    const auto outcome = LeftoverCheckPolicy::evaluate(groups, run->state.reportedKeys);
    // Saving is put off until the outcome is known. The outcome is captured by copy because the
    // notifier may answer after report has returned.
    auto record = [run, outcome] {
        run->state.lastCheckedAt = run->inputs.now;
        run->state.reportedKeys = outcome.nextReportedKeys;
        run->inputs.store.save(run->state);
    };
    const auto text = LeftoverCheckPolicy::notificationText(outcome);
    if (!text) {
        record();
        run->finish({CheckResult::Kind::nothingNew});
        return;
    }
    run->inputs.notifier->post(*text, [run, record, count = static_cast<int>(outcome.newFindingCount)](bool posted) {
        // Nothing is saved here: the stored time and keys stay as they were, so these findings are
        // not marked as reported.
        if (!posted) {
            run->finish({CheckResult::Kind::postFailed});
            return;
        }
        record();
        run->finish(CheckResult::notified(count));
    });
}

}  // namespace

void LeftoverCheckRunner::runIfDue(Inputs inputs, Executor& executor, std::function<void(Result)> done) {
    if (!LeftoverCheckPreference::isEnabled(*inputs.defaults)) {
        done({CheckResult::Kind::disabled});
        return;
    }
    // Taken before the state is loaded and held until finish, so two runs cannot both work from
    // the same old state.
    auto lock = inputs.store.acquireLock();
    if (!lock) {
        done({CheckResult::Kind::busy});
        return;
    }
    auto run = std::make_shared<Run>(Run{std::move(inputs), std::move(done), std::move(lock), {}});
    run->state = run->inputs.store.load();
    if (!LeftoverCheckPolicy::isDue(run->state.lastCheckedAt, run->inputs.now)) {
        run->finish({CheckResult::Kind::notDue});
        return;
    }
    // Asked before scanning, to spare a scan whose findings could not be shown. The executor is
    // captured by reference and must outlive the answer.
    run->inputs.notifier->canNotify([run, &executor](bool allowed) {
        if (!allowed) {
            run->finish({CheckResult::Kind::notificationsOff});
            return;
        }
        executor.runDetached(
            TaskPriority::utility, [inputs = run->inputs] { return scanGroups(inputs); },
            [run](std::vector<OrphanGroup> groups) { report(run, groups); });
    });
}

bool LeftoverCheckRunner::isPossibleOrphansRoute(const PlistValue::Dictionary& userInfo) {
    // A missing key or a value that is not a string answers false.
    const auto route = userInfo.find("cvRoute");
    return route != userInfo.end() && route->second.string() != nullptr && *route->second.string() == "possibleOrphans";
}

std::string toString(const LeftoverCheckRunner::Result& result) {
    switch (result.kind) {
        case CheckResult::Kind::notified: return "notified(" + std::to_string(result.newFindingCount) + ")";
        case CheckResult::Kind::disabled: return "disabled";
        case CheckResult::Kind::busy: return "busy";
        case CheckResult::Kind::notDue: return "notDue";
        case CheckResult::Kind::notificationsOff: return "notificationsOff";
        case CheckResult::Kind::nothingNew: return "nothingNew";
        case CheckResult::Kind::postFailed: break;
    }
    return "postFailed";
}

}  // namespace corvanta
