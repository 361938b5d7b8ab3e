#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileURL.h"
#include "shared/SelfMovedApp.h"

namespace corvanta {

// One application bundle found in the Trash.
struct TrashedItem {
    std::optional<std::string> originalPath;  // where it was, when the watcher knows it
    FileURL currentTrashURL;
    std::optional<std::string> bundleIdentifier;
    bool isDirectory = false;
    Date movedAt;  // when the watcher noticed it; carried along, not judged
    friend bool operator==(const TrashedItem&, const TrashedItem&) = default;
};

// Why nothing is offered; stored as the case name.
enum class SentinelIgnoreReason { notAnApp, systemOrSelf, selfAuthored, alreadyOffered };

std::string_view toString(SentinelIgnoreReason reason);
// Nothing for a text that names no reason.
std::optional<SentinelIgnoreReason> sentinelIgnoreReasonFromString(std::string_view text);

// The decision about one trashed item: stay quiet for a reason, or offer a review.
struct SentinelOutcome {
    struct Ignore {
        SentinelIgnoreReason reason;
        friend bool operator==(const Ignore&, const Ignore&) = default;
    };
    struct OfferReview {
        FileURL appURL;
        std::optional<std::string> bundleIdentifier;
        friend bool operator==(const OfferReview&, const OfferReview&) = default;
    };

    std::variant<Ignore, OfferReview> value;

    static SentinelOutcome ignore(SentinelIgnoreReason reason) { return {Ignore{reason}}; }
    static SentinelOutcome offerReview(FileURL appURL, std::optional<std::string> bundleIdentifier) {
        return {OfferReview{std::move(appURL), std::move(bundleIdentifier)}};
    }

    friend bool operator==(const SentinelOutcome&, const SentinelOutcome&) = default;
};

// What the decision needs besides the item.
struct SentinelContext {
    std::vector<SelfMovedApp> selfMoves;
    std::set<std::string> recentlyOfferedBundleIDs;
    std::optional<std::string> ownBundlePath;  // the running Corvanta bundle, when known
    Date now;
    double selfMoveTTL = 0;  // seconds a self move suppresses an offer
    friend bool operator==(const SentinelContext&, const SentinelContext&) = default;
};

// The one decision both Trash watchers apply to a newly trashed application. Pure.
namespace SentinelDecision {

SentinelOutcome evaluate(const TrashedItem& item, const SentinelContext& context);

// The lower-cased name without ".app" and without a trailing " <digits>" (Foo 2.app is foo), so
// the numbered names the Trash gives a second copy compare equal to the first.
std::string appStem(std::string_view name);

}  // namespace SentinelDecision

}  // namespace corvanta
