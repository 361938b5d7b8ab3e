#pragma once

#include <optional>
#include <string>

#include "app/model/HelperReadiness.h"

namespace corvanta {

// The Move-to-Trash dialog's sentence about the selected protected items: how they will be
// moved, given the helper readiness sampled when the dialog opened. No sentence without any.
std::optional<std::string> adminRemovalAdvisory(int protectedCount, HelperReadiness pendingReadiness,
                                                bool passwordFreeReady);

}  // namespace corvanta
