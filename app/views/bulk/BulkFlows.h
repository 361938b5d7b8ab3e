#pragma once

#include "platform/foundation/FileURL.h"

#include <functional>
#include <string>
#include <vector>

namespace corvanta {

// The model's bulk pass, passed in by the host until the model offers it itself. An empty flow is
// skipped; an empty progress text shows nothing.
struct BulkFlows {
    std::function<void(const FileURL&)> toggleBulkApp;
    std::function<void(const std::vector<FileURL>&)> startBulkReview;
    std::function<void()> stashCurrentBulkSelection;
    std::function<void()> bulkAdvance;
    std::function<void()> finishBulk;
    std::function<std::string()> bulkProgressText;
};

}  // namespace corvanta
