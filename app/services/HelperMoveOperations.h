#pragma once

#include <string>

#include "app/services/PrivilegedHelperClient.h"
#include "kit/records/TrashOperation.h"

namespace corvanta {

// The pieces both helper movers build their operations from.
namespace HelperMoveOperations {

TrashOperation moved(const FileURL& original, const std::string& trashedPath);
TrashOperation failed(const FileURL& original, std::string sentence,
                      RemovalFailureReason reason = RemovalFailureReason::needsAdministrator);

// What a helper call that failed as a whole means for each item it carried: the helper's own
// text when it could not be used or may not have answered, else the mover's sentence for a
// cancellation or for any other error.
struct CallFailure {
    std::string sentence;
    RemovalFailureReason reason;
};
CallFailure callFailure(const HelperCallError& error, const char* cancelledSentence, const char* otherSentence);

}  // namespace HelperMoveOperations

}  // namespace corvanta
