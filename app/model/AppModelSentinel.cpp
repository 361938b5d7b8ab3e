/*
 * Watches the Trash for applications the user throws away and offers to review what they left
 * behind, and manages the login items that work in the background. A trashed item is reported on
 * the watcher's thread, posted to the model, held until the stored lists are loaded, then judged
 * by SentinelDecision; a positive outcome becomes the current offer. The switches write both the
 * model's value and the saved preference, and registration runs detached with its result handled
 * back in the model. The agent depends on the watcher: it cannot be switched on while the watcher
 * is off, and goes off with it.
 */
#include <algorithm>

#include "app/model/AppModel.h"
#include "platform/foundation/Uuid.h"
#include "shared/AgentPreference.h"

namespace corvanta {
namespace {

constexpr const char* agentApprovalText =
    "Approve Corvanta's background Trash watcher in System Settings ▸ General ▸ Login Items & Extensions.";

// An item awaiting approval is already registered, so registering it again would gain nothing; the
// user has to act in System Settings.
bool isEnabledOrAwaitingApproval(LoginItemStatus status) {
    return status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
}

}  // namespace

// The file may be large or slow to read: the window comes up without it, and only what decides
// with the two lists waits.
void AppModel::loadSentinelState() {
    environment_.executor->runDetached(
        TaskPriority::utility, [store = sentinelSharedStore_] { return store.load(); },
        whileAlive([this](SentinelSharedState state) {
            selfMovedApps = std::move(state.selfMoves);
            recentlyOfferedBundleIDs = std::move(state.recentlyOfferedBundleIDs);
            // The queue is taken out and reset before its work runs. handleTrashedApp queues an
            // item whenever awaitingSentinelState_ is set, so replaying with it still set would
            // put the items back in a queue instead of deciding them.
            auto waiting = std::move(*awaitingSentinelState_);
            awaitingSentinelState_.reset();
            for (auto& work : waiting) work();
        }));
}

void AppModel::startTrashSentinel() {
    // Needs sentinelEnabled to be set beforehand, and does nothing when a watcher already exists,
    // so repeated calls do not create a second one.
    if (!sentinelEnabled() || trashSentinel) return;
    const FileURL trashURL = FileURL::directory(environment_.homeFolder).appending(".Trash", true);
    // Reports come on the watcher's thread; the model is touched only back on the main thread.
    trashSentinel = environment_.makeTrashSentinel(
        trashURL, [executor = environment_.executor, report = whileAlive([this](const TrashedItem& item) {
                       handleTrashedApp(item, environment_.now());
                   })](const TrashedItem& item) { executor->post([report, item]() mutable { report(item); }); });
    trashSentinel->start();
}

void AppModel::stopTrashSentinel() {
    if (trashSentinel) trashSentinel->stop();
    // Dropping the watcher lets a later start create a new one, since startTrashSentinel returns
    // early while one is held.
    trashSentinel.reset();
    sentinelOffer.set(std::nullopt);
}

SentinelContext AppModel::sentinelContext(Date now) const {
    const std::string& bundlePath = environment_.passwordFree.applicationBundlePath;
    // A fresh copy of both lists for each decision. An empty bundle path becomes no path at all,
    // so it is not standardized into something that could be compared.
    return SentinelContext{
        .selfMoves = selfMovedApps,
        .recentlyOfferedBundleIDs = {recentlyOfferedBundleIDs.begin(), recentlyOfferedBundleIDs.end()},
        .ownBundlePath = bundlePath.empty() ? std::nullopt : std::optional(paths::standardized(bundlePath)),
        .now = now,
        .selfMoveTTL = selfMoveTTL,
    };
}

void AppModel::handleTrashedApp(const TrashedItem& item, Date now) {
    if (awaitingSentinelState_) {
        // The item keeps the time of its report, not the time the lists finish loading, so a slow
        // load does not shift the age that the decision works with.
        awaitingSentinelState_->push_back(whileAlive([this, item, now] { handleTrashedApp(item, now); }));
        return;
    }
    // Asked again here because the watcher may have been switched off after the report was posted
    // or while the item waited for the lists.
    if (!sentinelEnabled()) return;
    const auto outcome = SentinelDecision::evaluate(item, sentinelContext(now));
    const auto* offer = std::get_if<SentinelOutcome::OfferReview>(&outcome.value);
    if (!offer) return;
    // Recorded when the offer is made, whether or not the user accepts it. An application without
    // a bundle identifier still gets an offer but leaves no record.
    if (offer->bundleIdentifier) recordOffered(*offer->bundleIdentifier);
    // There is one offer at a time: a new one replaces an offer still waiting for an answer.
    sentinelOffer.set(SentinelOffer{
        .id = makeUuidString(),
        .appName = paths::deletingPathExtension(offer->appURL.lastPathComponent()),
        .appURL = offer->appURL,
        .bundleIdentifier = offer->bundleIdentifier,
    });
}

void AppModel::recordOffered(const std::string& bundleIdentifier) {
    // Removing the identifier before appending it keeps the list free of duplicates and ordered
    // from oldest to newest offer. Offering b again turns a, b, c into a, c, b.
    std::erase(recentlyOfferedBundleIDs, bundleIdentifier);
    recentlyOfferedBundleIDs.push_back(bundleIdentifier);
    if (recentlyOfferedBundleIDs.size() > recentlyOfferedCap) {
        // Drops from the front, so the oldest offers go first. With a cap of 3, for example, a, b,
        // c, d has its erase end at 4 - 3 = 1, which removes a and keeps b, c, d.
        recentlyOfferedBundleIDs.erase(recentlyOfferedBundleIDs.begin(),
                                       recentlyOfferedBundleIDs.end() - static_cast<std::ptrdiff_t>(recentlyOfferedCap));
    }
    sentinelSharedStore_.appendOffered(bundleIdentifier, recentlyOfferedCap);
}

void AppModel::acceptSentinelOffer() {
    if (!sentinelOffer()) return;
    // Copied before the offer is cleared, as there is no offer to read the URL from afterwards.
    const FileURL appURL = sentinelOffer()->appURL;
    sentinelOffer.set(std::nullopt);
    presentForReview(appURL, true);
}

void AppModel::setSentinelEnabled(bool enabled) {
    // Set before starting, because startTrashSentinel does nothing while this value is false.
    sentinelEnabled.set(enabled);
    environment_.defaults->setBool(sentinelEnabledKey, enabled);
    if (enabled) {
        startTrashSentinel();
        return;
    }
    stopTrashSentinel();
    // Watching while closed is never left on without watching while open.
    if (!agentEnabled()) return;
    (void)sentinelAgentManager().unregisterService();
    // Both the live value and the saved preference go off; otherwise the agent would count as
    // enabled again at the next reconciliation.
    agentEnabled.set(false);
    AgentPreference::setEnabled(false, *environment_.defaults);
    refreshBackgroundItemStatus();
}

void AppModel::setAgentEnabled(bool enabled) {
    if (!enabled) {
        (void)sentinelAgentManager().unregisterService();
        agentEnabled.set(false);
        AgentPreference::setEnabled(false, *environment_.defaults);
        refreshBackgroundItemStatus();
        return;
    }
    // The agent may run just as an addition to the open-window watcher, so a request to enable it
    // alone is ignored.
    if (!sentinelEnabled()) return;
    const LoginItemStatus status = sentinelAgentManager().status();
    // Switched on before the registration has finished. The callback reads this value to learn
    // whether the user changed their mind meanwhile, and a failed registration sets it back.
    agentEnabled.set(true);
    AgentPreference::setEnabled(true, *environment_.defaults);
    // An item the system already knows skips registration and goes straight to the final step with
    // its present status.
    if (isEnabledOrAwaitingApproval(status)) return finishEnablingAgent(corvanta::readiness(status));
    registerLoginItem(sentinelAgentManager_, [this](Result<HelperReadiness, LoginItemError> registered) {
        // Switched off again while the registration ran: it stays off.
        if (!agentEnabled()) {
            (void)sentinelAgentManager().unregisterService();
            return;
        }
        if (!registered) {
            agentEnabled.set(false);
            AgentPreference::setEnabled(false, *environment_.defaults);
            setStatus("Could not enable background watching: " + registered.error().description,
                      {registered.error().description});
            refreshBackgroundItemStatus();
            return;
        }
        finishEnablingAgent(registered.value());
    });
}

void AppModel::finishEnablingAgent(HelperReadiness readiness) {
    // Needing approval is not a failure: the agent stays switched on and the status tells the user
    // where to approve it.
    if (readiness == HelperReadiness::needsApproval) setStatus(agentApprovalText);
    refreshBackgroundItemStatus();
}

// Registering reloads the service manager and starts the unit, which can take a while: it runs
// detached while the window shows the flow running.
void AppModel::registerLoginItem(std::shared_ptr<BackgroundAgentLifecycle> item,
                                 std::function<void(Result<HelperReadiness, LoginItemError>)> then) {
    // Paired with the endFlow in the completion, which comes before the callback, so a status set
    // by the callback appears once the flow has ended.
    beginFlow();
    environment_.executor->runDetached(
        TaskPriority::userInitiated, [item = std::move(item)] { return item->registerService(); },
        whileAlive([this, then = std::move(then)](Result<HelperReadiness, LoginItemError> registered) {
            endFlow();
            then(std::move(registered));
        }));
}

void AppModel::refreshBackgroundItemStatus() {
    // Each flag is true just when the feature is on here but the system still wants approval. A
    // feature the user switched off raises no flag, whatever its login item says.
    agentOffInLoginItems.setIfChanged(agentEnabled() && sentinelEnabled() &&
                                      sentinelAgentManager().status() == LoginItemStatus::requiresApproval);
    leftoverCheckOffInLoginItems.setIfChanged(leftoverCheckEnabled() &&
                                              leftoverCheckJob().status() == LoginItemStatus::requiresApproval);
}

// Brings the login item in line with the saved switch. Awaiting approval gives a reminder, enabled
// needs nothing, and every other status leads to a new registration.
void AppModel::reconcileAgentRegistration() {
    if (!agentEnabled() || !sentinelEnabled()) return;
    const LoginItemStatus status = sentinelAgentManager().status();
    if (status == LoginItemStatus::requiresApproval) {
        setStatus(agentApprovalText);
        return;
    }
    if (status == LoginItemStatus::enabled) return;
    registerLoginItem(sentinelAgentManager_, [this](Result<HelperReadiness, LoginItemError> registered) {
        if (!registered) {
            // Without a registered item the switch would claim something untrue, so it goes off in
            // the model and in the saved preference.
            agentEnabled.set(false);
            AgentPreference::setEnabled(false, *environment_.defaults);
            setStatus("Background watching is off: the login item could not be re-registered.");
        } else if (registered.value() == HelperReadiness::needsApproval) {
            setStatus(agentApprovalText);
        }
    });
}

void AppModel::switchOnSentinelAgentLoginItem() {
    registerLoginItem(sentinelAgentManager_, [this](Result<HelperReadiness, LoginItemError> registered) {
        // Unlike setAgentEnabled, a failure here leaves the agent's switch as it is. A cancelled
        // registration shows no error, and the flags are refreshed either way.
        if (!registered && !registered.error().cancelled)
            setStatus("Could not enable background watching: " + registered.error().description,
                      {registered.error().description});
        refreshBackgroundItemStatus();
    });
}

void AppModel::switchOnLeftoverCheckLoginItem() {
    // The leftover check keeps its switch even when registration fails, since it can still run
    // while the application is open.
    registerLoginItem(leftoverCheckJob_, [this](Result<HelperReadiness, LoginItemError> registered) {
        if (!registered && !registered.error().cancelled)
            setStatus(
                "The weekly leftover check can only run while Corvanta is open: its login item could not be registered.");
        refreshBackgroundItemStatus();
    });
}

void AppModel::setShowDeveloperFiles(bool enabled) {
    showDeveloperFiles.set(enabled);
    environment_.defaults->setBool(showDeveloperFilesKey, enabled);
    // Hiding the files matters to the current view just when the developer section is open. It
    // then moves to applications and drops the snapshot and selection, which belonged to the
    // hidden section.
    if (enabled || selectedSection() != Section::developer) return;
    selectedSection.set(Section::applications);
    snapshot.set(std::nullopt);
    selectedFindingIDs.set({});
}

}  // namespace corvanta
