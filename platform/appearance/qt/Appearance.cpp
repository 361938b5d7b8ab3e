/*
 * Chooses light or dark by letting a non-empty environment variable outrank the lightness of the
 * palette's window colour.
 */
#include "platform/appearance/qt/Appearance.h"

#include <QPalette>

#include <cstdlib>

namespace corvanta {

std::optional<Appearance> forcedAppearance(std::optional<std::string_view> variable) {
    if (!variable || variable->empty()) return std::nullopt;
    // The match is case-sensitive, so "Dark" gives light.
    return *variable == "dark" ? Appearance::dark : Appearance::light;
}

Appearance appearanceFromWindowLightness(int lightness) {
    // 127 gives dark, 128 gives light.
    return lightness < 128 ? Appearance::dark : Appearance::light;
}

Appearance appearanceFor(const QPalette& palette) {
    const char* variable = std::getenv("CORVANTA_APPEARANCE");
    // getenv returns null for an unset variable, and a string_view must not be built from a null
    // pointer.
    const auto forced = forcedAppearance(variable ? std::optional<std::string_view>(variable) : std::nullopt);
    return forced ? *forced : appearanceFromWindowLightness(palette.color(QPalette::Window).lightness());
}

}  // namespace corvanta
