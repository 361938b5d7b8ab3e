#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/AdminRequiredRemoving.h"
#include "app/model/workers/LeftoverCheckNotifying.h"
#include "app/model/LoginItemLifecycle.h"
#include "app/model/ModelEnvironment.h"
#include "app/model/workers/TrashWatching.h"
#include "app/model/workers/VolumeEvents.h"
#include "shared/CVMoveResult.h"

namespace corvanta {

// A login item whose status and answers the test sets; counts the calls.
template <typename Lifecycle>
class FakeLoginItem : public Lifecycle {
public:
    LoginItemStatus currentStatus = LoginItemStatus::notRegistered;
    // What registering answers; a readiness also moves the status to the one it maps from.
    Result<HelperReadiness, LoginItemError> registerAnswer = HelperReadiness::ready;
    Result<Done, LoginItemError> unregisterAnswer = Done{};
    // Where a refused registration leaves the status; absent: where it was.
    std::optional<LoginItemStatus> statusAfterRefusal;
    // Runs while a registration (or, for the helper, a registration again) is under way, before it ends.
    std::function<void()> whileRegistering;
    int registerCalls = 0;
    int unregisterCalls = 0;

    LoginItemStatus status() const override { return currentStatus; }
    Result<HelperReadiness, LoginItemError> registerService() override {
        ++registerCalls;
        if (whileRegistering) whileRegistering();
        if (registerAnswer.ok()) currentStatus = statusFor(registerAnswer.value());
        else if (statusAfterRefusal) currentStatus = *statusAfterRefusal;
        return registerAnswer;
    }
    Result<Done, LoginItemError> unregisterService() override {
        ++unregisterCalls;
        if (unregisterAnswer.ok()) currentStatus = LoginItemStatus::notRegistered;
        return unregisterAnswer;
    }

protected:
    static LoginItemStatus statusFor(HelperReadiness readiness) {
        switch (readiness) {
            case HelperReadiness::ready: return LoginItemStatus::enabled;
            case HelperReadiness::needsApproval: return LoginItemStatus::requiresApproval;
            case HelperReadiness::notInstalled: return LoginItemStatus::notRegistered;
            case HelperReadiness::unavailable: break;
        }
        return LoginItemStatus::unknown;
    }
};

// The helper's login item, which can also be registered again in one step.
class FakeHelperLifecycle final : public FakeLoginItem<HelperLifecycle> {
public:
    // What registering again answers; a refusal leaves the status at `statusAfterRefusal`, or where it was.
    Result<HelperReadiness, LoginItemError> reregisterAnswer = HelperReadiness::ready;
    int reregisterCalls = 0;

    Result<HelperReadiness, LoginItemError> reregisterService() override {
        ++reregisterCalls;
        if (whileRegistering) whileRegistering();
        if (reregisterAnswer.ok()) currentStatus = statusFor(reregisterAnswer.value());
        else if (statusAfterRefusal) currentStatus = *statusAfterRefusal;
        return reregisterAnswer;
    }
};
using FakeAgentLifecycle = FakeLoginItem<BackgroundAgentLifecycle>;

// A mover with rights that records each batch; by default every item succeeds with a Trash path
// of its own name, or the test answers through `answer`.
class FakeAdminMover final : public AdminRequiredRemoving {
public:
    std::function<std::vector<TrashOperation>(const std::vector<FileURL>&)> answer;
    std::vector<std::vector<FileURL>> batches;

    // The process the batch runs in, told before `answer` is asked.
    std::function<std::optional<ProcessStamp>()> runsIn;

    std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls, const BatchStarted& started = {}) override;
};

// A notifier whose answers the test sets; answers at once and records what was posted.
class FakeLeftoverCheckNotifier final : public LeftoverCheckNotifying {
public:
    bool allowed = true;
    bool postSucceeds = true;
    bool grantsPermission = true;
    std::vector<LeftoverCheckNotificationText> posted;
    int permissionRequests = 0;

    void canNotify(Answer answer) override { answer(allowed); }
    void post(const LeftoverCheckNotificationText& text, Answer answer) override {
        posted.push_back(text);
        answer(postSucceeds);
    }
    void requestPermission(Answer answer) override {
        ++permissionRequests;
        answer(grantsPermission);
    }
};

// The helper's two Trash calls: each records its names and answers what the test set (nothing:
// the call failed, as when the helper cannot be reached).
struct FakeTrashHelper {
    std::optional<std::vector<CVMoveResult>> reclaimAnswer;
    std::optional<std::vector<CVMoveResult>> deleteAnswer;
    std::vector<std::vector<std::string>> reclaimCalls;
    std::vector<std::pair<std::vector<std::string>, bool>> deleteCalls;  // names and force
};

// Volume events that the test fires.
class ManualVolumeEvents final : public VolumeEvents {
public:
    Subscription subscribe(std::function<void()> onChange) override;
    // Calls every current observer, as after a mount or unmount.
    void fire();
    std::size_t observerCount() const { return observers_.size(); }

private:
    std::map<int, std::function<void()>> observers_;
    int nextID_ = 0;
};

// A Trash watcher that records its life and lets the test report items.
class FakeTrashWatcher final : public TrashWatching {
public:
    FakeTrashWatcher(FileURL trashURL, Report onNewApp) : trashURL(std::move(trashURL)), onNewApp(std::move(onNewApp)) {}
    void start() override { ++startCalls; watching = true; }
    void stop() override { watching = false; }

    FileURL trashURL;
    Report onNewApp;
    int startCalls = 0;
    bool watching = false;
};

}  // namespace corvanta
