#pragma once

#include <string>
#include <vector>

namespace corvanta {

// The status bar's sentence, exactly as written, and the names and paths it holds, so that a view
// can keep each of them one run of its own, whatever script it is in.
struct StatusLine {
    std::string message;
    std::vector<std::string> names;

    friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

}  // namespace corvanta
