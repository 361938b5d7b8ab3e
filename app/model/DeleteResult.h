#pragma once

#include "kit/removal/DeleteReport.h"

namespace corvanta {

// What one permanent delete did.
struct DeleteResult {
    DeleteReport report{};
    int requested = 0;  // the number of rows asked for

    friend bool operator==(const DeleteResult&, const DeleteResult&) = default;
};

}  // namespace corvanta
