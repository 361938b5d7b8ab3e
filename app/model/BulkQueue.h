#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/FileURL.h"

namespace corvanta {

// A running bulk uninstall pass.
struct BulkQueue {
    std::vector<FileURL> appIDs{};  // in review order
    int index = 0;                  // the application under review
    // Finding identifiers per application: the recommended ones, replaced by the user's on confirm.
    std::map<FileURL, std::set<std::string>> perAppSelection{};
    std::set<FileURL> confirmedAppIDs{};

    friend bool operator==(const BulkQueue&, const BulkQueue&) = default;
};

}  // namespace corvanta
