#include "app/model/HelperReadiness.h"

namespace corvanta {

HelperReadiness readinessFor(ServiceStatus status) {
    switch (status) {
        case ServiceStatus::notRegistered:
        case ServiceStatus::notFound:
            return HelperReadiness::notInstalled;
        case ServiceStatus::enabled:
            return HelperReadiness::ready;
        case ServiceStatus::requiresApproval:
            return HelperReadiness::needsApproval;
        case ServiceStatus::serviceManagerAbsent:
            break;
    }
    return HelperReadiness::unavailable;
}

}  // namespace corvanta
