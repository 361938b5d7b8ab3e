/*
 * Turns a launch failure line into dialog text, provided the environment suggests that a window
 * could appear. A display variable and a suitable Qt platform are both required; failing either,
 * the result is nothing.
 */
#include "app/shell/LaunchRefusal.h"

#include <string_view>

namespace corvanta {
namespace {

// A variable set to the empty string counts as unset.
bool isSet(const std::map<std::string, std::string>& environment, const std::string& name) {
    const auto found = environment.find(name);
    return found != environment.end() && !found->second.empty();
}

// Qt's own choice (unset) or a platform that draws on the display the environment names.
bool platformShowsWindows(const std::map<std::string, std::string>& environment) {
    const auto platform = environment.find("QT_QPA_PLATFORM");
    if (platform == environment.end() || platform->second.empty()) return true;
    const std::string_view name = platform->second;
    // Matching by prefix also admits variants such as "wayland-egl"; "offscreen" and "minimal"
    // fail.
    return name.starts_with("xcb") || name.starts_with("wayland");
}

}  // namespace

std::optional<LaunchRefusal::Dialog> LaunchRefusal::dialogFor(const std::string& reason,
                                                            const std::map<std::string, std::string>& environment) {
    if (!(isSet(environment, "DISPLAY") || isSet(environment, "WAYLAND_DISPLAY")) || !platformShowsWindows(environment))
        return std::nullopt;
    constexpr std::string_view prefix = "Corvanta: ";
    std::string text = reason.starts_with(prefix) ? reason.substr(prefix.size()) : reason;
    // "Corvanta: no display" becomes "No display". The empty check guards front() when the reason
    // is the bare prefix; a first character outside a-z stays as it is.
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return Dialog{"Corvanta", std::move(text)};
}

}  // namespace corvanta
