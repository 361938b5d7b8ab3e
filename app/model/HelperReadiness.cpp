/*
 * Maps the system's registration status for a login item to the app's readiness, and a readiness
 * to its log name. Neither switch has a default, and a value outside the enumerators ends in the
 * final return, as "unavailable".
 */
#include "app/model/HelperReadiness.h"

namespace corvanta {

HelperReadiness readiness(LoginItemStatus status) {
    switch (status) {
        case LoginItemStatus::notRegistered:
        case LoginItemStatus::notFound:
            return HelperReadiness::notInstalled;
        case LoginItemStatus::enabled:
            return HelperReadiness::ready;
        case LoginItemStatus::requiresApproval:
            return HelperReadiness::needsApproval;
        // A status that says nothing definite counts as unavailable, not as notInstalled.
        case LoginItemStatus::unknown:
            break;
    }
    return HelperReadiness::unavailable;
}

std::string toString(HelperReadiness readiness) {
    switch (readiness) {
        case HelperReadiness::ready: return "ready";
        case HelperReadiness::needsApproval: return "needsApproval";
        case HelperReadiness::notInstalled: return "notInstalled";
        case HelperReadiness::unavailable: break;
    }
    return "unavailable";
}

}  // namespace corvanta
