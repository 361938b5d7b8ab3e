#pragma once

#include <string>
#include <vector>

#include "kit/background-items/BackgroundItemRecord.h"
#include "kit/background-items/BackgroundItemStoreStatus.h"

namespace corvanta {

// Everything one load of the background-item database gave.
struct BackgroundItemsLoadResult {
    std::vector<BackgroundItemRecord> records;  // top-level items of all files, in reading order
    BackgroundItemStoreStatus status;
    std::vector<std::string> scopesSeen;  // sorted, no duplicates

    friend bool operator==(const BackgroundItemsLoadResult&, const BackgroundItemsLoadResult&) = default;
};

}  // namespace corvanta
