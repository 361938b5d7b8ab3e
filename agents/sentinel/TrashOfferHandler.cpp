/*
 * Collects what the shared decision needs to know about one trashed bundle, asks for the outcome
 * and acts on it when it is an offer.
 */
#include "agents/sentinel/TrashOfferHandler.h"

#include "agents/sentinel/TrashedBundleIdentifier.h"
#include "shared/HandoffLink.h"
#include "shared/SentinelDecision.h"

namespace corvanta {

void TrashOfferHandler::handleNewTrashApp(const FileURL& bundleURL) const {
    // Asked again although the watcher asked too, since Corvanta may have started in the meantime;
    // it also saves loading the store and reading the bundle.
    if (services_.mainApplicationRuns()) return;
    const SentinelSharedState state = services_.store.load();
    // One clock reading serves as both the move time and the current time, so the item's age is
    // zero in the decision.
    const Date now = services_.now();
    const TrashedItem item{.originalPath = std::nullopt,
                           .currentTrashURL = bundleURL,
                           .bundleIdentifier = trashedBundleIdentifier(bundleURL.path),
                           .isDirectory = true,
                           .movedAt = now};
    const SentinelContext context{
        .selfMoves = state.selfMoves,
        .recentlyOfferedBundleIDs = {state.recentlyOfferedBundleIDs.begin(), state.recentlyOfferedBundleIDs.end()},
        .ownBundlePath = services_.ownBundlePath,
        .now = now,
        .selfMoveTTL = selfMoveTTL};
    const SentinelOutcome outcome = SentinelDecision::evaluate(item, context);
    const auto* offer = std::get_if<SentinelOutcome::OfferReview>(&outcome.value);
    if (!offer) return;
    // A failed record does not hold the offer back.
    if (offer->bundleIdentifier) services_.store.appendOffered(*offer->bundleIdentifier, SentinelSharedStore::offeredCap);
    services_.openURL(HandoffLink::uninstallURL(offer->appURL.path, HandoffLink::sentinelSource));
}

}  // namespace corvanta
