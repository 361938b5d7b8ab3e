/*
 * Looks again at a removed application's location and attaches the resulting snapshot to its
 * removal record. runPostRemovalFollowUp decides whether a second look is due, reanalyze runs the
 * analysis step on the executor, and storeFollowUp receives the snapshot before the caller's
 * finished callback runs.
 */
#include <algorithm>

#include "app/model/AppModel.h"
#include "platform/foundation/FileIO.h"

namespace corvanta {

void AppModel::reanalyze(const AppIdentity& identity, const FileURL& appURL,
                         std::function<void(AnalysisSnapshot)> then) {
    const auto& installed = applications();
    // With the override set, then is called before reanalyze returns, and the override gets the
    // full installed list instead of the filtered peers.
    if (followUpRescanOverride_) {
        then(followUpRescanOverride_(identity, appURL, installed));
        return;
    }
    // The application itself may still be listed until the next discovery.
    std::vector<InstalledApplication> peers;
    std::ranges::copy_if(installed, std::back_inserter(peers), [&](const InstalledApplication& application) {
        return application.bundleIdentifier != identity.bundleIdentifier;
    });
    // The step works on copies captured here, so the detached work does not read the model.
    environment_.executor->runDetached(
        TaskPriority::userInitiated,
        [step = environment_.reanalyze, identity, appURL, peers = std::move(peers)] {
            return step(identity, appURL, peers);
        },
        whileAlive(std::move(then)));
}

void AppModel::runPostRemovalFollowUp(const std::string& recordID, const AppIdentity& identity, const FileURL& appURL,
                                      std::function<void()> finished) {
    // Put back or reinstalled meanwhile: what is there now belongs to the application again.
    if (pathExists(appURL.path)) {
        if (finished) finished();
        return;
    }
    reanalyze(identity, appURL, whileAlive([this, recordID, finished = std::move(finished)](AnalysisSnapshot followUp) {
                  storeFollowUp(recordID, std::move(followUp));
                  if (finished) finished();
              }));
}

}  // namespace corvanta
