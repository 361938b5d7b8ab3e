#pragma once

#include <functional>
#include <vector>

#include "app/model/AdminRequiredRemoving.h"
#include "app/services/PrivilegedHelperClient.h"
#include "kit/removal/ElevationGuard.h"

namespace corvanta {

// Moves root-owned application bundles into the user's Trash through the privileged helper.
// Only bundles the elevation guard allows are sent, by their resolved paths; answers are matched
// back to the URLs the caller gave. Failures carry needsAdministrator, helperUnreachable (the
// helper could not be used), fullDiskAccess (the helper could not open the Trash folder) or other
// (the bundle is on another volume than the Trash, told with the administrator mover's sentence).
class HelperTrashMover final : public AdminRequiredRemoving {
public:
    using ReachabilityProbe = std::function<Result<Done, PrivilegedRemovalError>()>;

    HelperXPCClient::ListOperation transport = HelperXPCClient::moveAppBundlesToTrash;
    std::function<ElevationCandidate(const FileURL&)> candidateProvider = &ElevationGuard::candidate;
    ReachabilityProbe reachabilityProbe;  // not asked when empty

    static constexpr const char* unreachableSentence = "The privileged helper could not be reached.";
    static constexpr const char* cancelledSentence = "Administrator removal was cancelled.";
    static constexpr const char* otherErrorSentence = "The privileged helper could not complete the removal.";
    static constexpr const char* refusedSentence = "The item could not be moved with administrator rights.";
    static constexpr const char* unansweredSentence = "The administrator removal did not complete.";

    // Asks the helper for its version, discarding it: reachable means any version came back.
    static Result<Done, PrivilegedRemovalError> liveReachabilityProbe();

    // One operation per URL, in input order; blocks while the helper works.
    std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls, const BatchStarted& = {}) override;
};

}  // namespace corvanta
