#pragma once

#include <map>
#include <optional>
#include <string>

namespace corvanta {

// A launch that does not start says why on standard error and, when it has a display, in a
// dialog too: a launch from the desktop menu has no terminal to read.
namespace LaunchRefusal {

struct Dialog {
    std::string title;
    std::string text;
    friend bool operator==(const Dialog&, const Dialog&) = default;
};

// The dialog for `reason` (a line "Corvanta: …" as standard error shows it), or nothing when the
// environment names no display, or a Qt platform that shows no windows (offscreen, as in tests).
std::optional<Dialog> dialogFor(const std::string& reason, const std::map<std::string, std::string>& environment);

}  // namespace LaunchRefusal
}  // namespace corvanta
