#include "app/model/AppModel.h"

#include <unistd.h>

#include "kit/leftover-check/LeftoverCheckPreference.h"
#include "shared/AgentPreference.h"

namespace corvanta {
namespace {

AppModel* sharedModel = nullptr;

std::shared_ptr<HistoryStore> historyStoreOrDefault(std::shared_ptr<HistoryStore> store) {
    return store ? std::move(store) : std::make_shared<HistoryStore>();
}

}  // namespace

AppModel::AppModel(Dependencies dependencies, ModelEnvironment environment)
    : environment_(std::move(environment)),
      sentinelSharedStore_(std::move(dependencies.sentinelSharedStore)),
      leftoverCheckJob_(std::move(dependencies.leftoverCheckJob)),
      leftoverCheckStore_(std::move(dependencies.leftoverCheckStore)),
      leftoverCheckNotifier_(std::move(dependencies.leftoverCheckNotifier)),
      leftoverCheckScanOverride_(std::move(dependencies.leftoverCheckScan)),
      orphanScanOverride_(std::move(dependencies.orphanScan)),
      historyStore_(historyStoreOrDefault(std::move(dependencies.historyStore))),
      backgroundServiceController_(*environment_.commandRunner),
      homebrewInspector_(*environment_.commandRunner, environment_.brewPaths),
      removalRunner_(std::move(dependencies.removalRunner)),
      elevatedMover_(std::move(dependencies.elevatedMover)),
      helperMover_(std::move(dependencies.helperMover)),
      receiptMover_(std::move(dependencies.receiptMover)),
      helperManager_(std::move(dependencies.helperManager)),
      sentinelAgentManager_(std::move(dependencies.sentinelAgentManager)),
      settleNanoseconds_(dependencies.settleNanoseconds),
      followUpNanoseconds_(dependencies.followUpNanoseconds),
      followUpRescanOverride_(std::move(dependencies.followUpRescan)) {
    sharedModel = this;

    const auto sentinelState = sentinelSharedStore_.load();
    selfMovedApps = sentinelState.selfMoves;
    recentlyOfferedBundleIDs = sentinelState.recentlyOfferedBundleIDs;

    historyStore_->setObserver(whileAlive([this](const std::vector<UninstallRecord>&) { objectWillChange_.announce(); }));
    recoverRemovalJournals();
    // A review held back by an open confirmation or a running removal waits for the change that
    // ends the hold.
    cancellables.push_back(objectWillChange_.subscribe(whileAlive([this] { presentQueuedReviewWhenFree(); })));

    loadApplications();

    startTrashSentinel();

    if (environment_.volumeEvents) {
        cancellables.push_back(environment_.volumeEvents->subscribe(whileAlive([this] { volumesChanged(); })));
    }
}

AppModel::~AppModel() {
    if (sharedModel == this) sharedModel = nullptr;
}

AppModel* AppModel::shared() { return sharedModel; }

Subscription AppModel::observeWillChange(std::function<void()> observer) {
    return objectWillChange_.subscribe(std::move(observer));
}

bool AppModel::readSwitch(const char* key) const { return environment_.defaults->boolForKey(key); }

bool AppModel::readAgentSwitch() const { return AgentPreference::isEnabled(*environment_.defaults); }

bool AppModel::readLeftoverCheckSwitch() const { return LeftoverCheckPreference::isEnabled(*environment_.defaults); }

void AppModel::beginFlow() {
    ++runningFlows_;
    isWorking.set(true);
}

void AppModel::endFlow() {
    if (runningFlows_ > 0) --runningFlows_;
    isWorking.set(runningFlows_ > 0);
}

// Removals cut short by a killed process left their journals: each becomes an ordinary record.
void AppModel::recoverRemovalJournals() {
    const std::string folder = paths::deletingLastPathComponent(historyStore_->fileURL().path);
    for (auto& unfinished : RemovalJournal::unfinished(folder)) {
        // Killed before anything moved: there is nothing to put back.
        const bool keep = !unfinished.record.operations.empty();
        if (!keep || historyStore_->append(std::move(unfinished.record))) (void)::unlink(unfinished.path.c_str());
    }
}

void AppModel::volumesChanged() {
    if (isWorking() || leftovers().kind == LeftoversScanState::Kind::notScanned) return;
    scanLeftovers();
}

void AppModel::showStatus(const std::string& text) { statusMessage.set(text); }

}  // namespace corvanta
