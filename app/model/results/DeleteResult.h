#pragma once

#include <string>

#include "kit/trash-changes/DeleteReport.h"

namespace corvanta {

// What one permanent delete did.
struct DeleteResult {
    DeleteReport report{};
    int requested = 0;  // the number of rows asked for

    // What was deleted and freed, or what was kept and why.
    std::string message() const;

    friend bool operator==(const DeleteResult&, const DeleteResult&) = default;
};

}  // namespace corvanta
