/*
 * Runs the check as a chain of asynchronous steps, each of which ends the run or starts the next.
 * Once the lock is taken, a shared `Run` carries the inputs, the lock and the loaded state from
 * closure to closure, and those closures keep it alive. From then on a run ends through
 * `Run::finish`. Only the paths through `recordAndFinish` write the state; the others leave the
 * file with its old time and keys.
 */
#include "app/model/workers/LeftoverCheckRunner.h"

#include "kit/leftover-check/LeftoverCheckPolicy.h"
#include "kit/leftover-check/LeftoverCheckPreference.h"

namespace corvanta {
namespace {

using CheckResult = LeftoverCheckRunner::Result;

// One run's state between its asynchronous steps; the lock is held until `finish`.
struct Run {
    LeftoverCheckRunner::Inputs inputs;
    std::function<void(CheckResult)> done;
    Executor& executor;
    // Holds a lock from the start: a `Run` is made only after the lock was acquired.
    std::optional<LeftoverCheckLock> lock;
    LeftoverCheckState state;

    void finish(CheckResult result) {
        // Released first, so that a new run started from `done` can take the lock.
        lock->release();
        done(result);
    }
};

// The lock and the state it guards, taken together on a background thread: the file may be
// slow to read.
struct LockedState {
    std::optional<LeftoverCheckLock> lock;
    LeftoverCheckState state;
};

LockedState lockAndLoad(const LeftoverCheckStore& store) {
    auto lock = store.acquireLock();
    // The empty lock makes `runIfDue` end with `busy`.
    if (!lock) return {};
    return {std::move(lock), store.load()};
}

std::vector<OrphanGroup> scanGroups(const LeftoverCheckRunner::Inputs& inputs) {
    // Without a given list `discover` must be set, as calling an empty `std::function` throws.
    const auto installed = inputs.installedApplications ? *inputs.installedApplications : inputs.discover();
    if (inputs.scan) return inputs.scan(installed, inputs.removedIdentities);
    return inputs.orphanScanner.scan(installed, inputs.removedIdentities, inputs.suppressedBackgroundItemLabels).groups;
}

// Saves the check's time and the keys now reported, then ends the run with `result`.
void recordAndFinish(const std::shared_ptr<Run>& run, std::vector<std::string> reportedKeys, CheckResult result) {
    run->state.lastCheckedAt = run->inputs.now;
    run->state.reportedKeys = std::move(reportedKeys);
    // The save works on copies, so the background thread touches nothing in `run`. `result` is
    // settled beforehand and does not depend on the save's answer.
    run->executor.runDetached(
        TaskPriority::utility, [store = run->inputs.store, state = run->state] { return store.save(state); },
        [run, result](bool) { run->finish(result); });
}

void report(const std::shared_ptr<Run>& run, const std::vector<OrphanGroup>& groups) {
    auto outcome = LeftoverCheckPolicy::evaluate(groups, run->state.reportedKeys);
    const auto text = LeftoverCheckPolicy::notificationText(outcome);
    if (!text) {
        // A check that finds nothing new still counts: its time is saved, which moves the next due
        // time.
        recordAndFinish(run, std::move(outcome.nextReportedKeys), {CheckResult::Kind::nothingNew});
        return;
    }
    run->inputs.notifier->post(*text, [run, outcome](bool posted) {
        // The keys are recorded only after a successful post. If a failed one saved them, the next
        // run would take these findings as already reported.
        if (!posted) {
            run->finish({CheckResult::Kind::postFailed});
            return;
        }
        recordAndFinish(run, outcome.nextReportedKeys, CheckResult::notified(static_cast<int>(outcome.newFindingCount)));
    });
}

void checkIfDue(const std::shared_ptr<Run>& run) {
    if (!LeftoverCheckPolicy::isDue(run->state.lastCheckedAt, run->inputs.now)) {
        run->finish({CheckResult::Kind::notDue});
        return;
    }
    // Tested before the scan, so no scan is made whose findings could not be shown. Ending here
    // saves nothing, so the check stays due.
    run->inputs.notifier->canNotify([run](bool allowed) {
        if (!allowed) {
            run->finish({CheckResult::Kind::notificationsOff});
            return;
        }
        run->executor.runDetached(
            TaskPriority::utility, [inputs = run->inputs] { return scanGroups(inputs); },
            [run](std::vector<OrphanGroup> groups) { report(run, groups); });
    });
}

}  // namespace

void LeftoverCheckRunner::runIfDue(Inputs inputs, Executor& executor, std::function<void(Result)> done) {
    // Here `done` is called directly, before this function returns, and the lock is not touched.
    if (!LeftoverCheckPreference::isEnabled(*inputs.defaults)) {
        done({CheckResult::Kind::disabled});
        return;
    }
    // Copied out first because `inputs` is moved into the second closure of the same call, and the
    // order in which arguments are evaluated is not fixed.
    auto store = inputs.store;
    executor.runDetached(
        TaskPriority::utility, [store = std::move(store)] { return lockAndLoad(store); },
        [inputs = std::move(inputs), done = std::move(done), &executor](LockedState locked) mutable {
            if (!locked.lock) {
                done({CheckResult::Kind::busy});
                return;
            }
            checkIfDue(std::make_shared<Run>(
                Run{std::move(inputs), std::move(done), executor, std::move(locked.lock), std::move(locked.state)}));
        });
}

bool LeftoverCheckRunner::isPossibleOrphansRoute(const PlistValue::Dictionary& userInfo) {
    const auto route = userInfo.find("cvRoute");
    // The order matters: each test guards the dereference in the next.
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
        // Leaves the switch for the return below, so that the function returns a text on every
        // path.
        case CheckResult::Kind::postFailed: break;
    }
    return "postFailed";
}

}  // namespace corvanta
